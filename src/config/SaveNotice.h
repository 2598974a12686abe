#pragma once

#include <QString>

// Tells the operator (an "Error" message) that a file Kestrova keeps could
// not be saved. Once per file: further failures of the same file stay quiet
// until a save of it succeeds again, so a full disk does not bring up one
// message per write. Every save of conf.ini and the channel files reports here.
void noteSaveResult(const QString &path, bool saved, const QString &failureText = QString());
