#pragma once

#include <QByteArray>
#include <QString>

// Raw file access for tests that check bytes on disk.
QByteArray ReadBytes(const QString &path);
void WriteBytes(const QString &path, const QByteArray &bytes);
