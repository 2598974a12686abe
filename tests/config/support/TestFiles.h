#pragma once

#include <QByteArray>
#include <QString>

// Raw file access for tests that check bytes on disk.
QByteArray readBytes(const QString &path);
void writeBytes(const QString &path, const QByteArray &bytes);
