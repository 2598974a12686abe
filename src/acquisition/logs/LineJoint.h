#pragma once

#include <QByteArray>
#include <QFile>

// A log file whose writer stopped in the middle of a line (the program killed, the
// power gone) keeps that line as it is; what is appended next has to begin on a line
// of its own. lineJoint says what goes in front of it: nothing after a line end, the
// LF after a lone CR, a whole CR LF after a line cut short. file is open for reading.
QByteArray lineJoint(QFile &file);
