#pragma once

#include <QByteArray>
#include <QString>

// Files read and written in one piece. A write goes to a temporary file that
// replaces the target only once it is complete, so a failed export never
// leaves half a file (or destroys the one that was there).
namespace WholeFile {

// At most maxBytes; a larger file is refused with a message.
bool read(const QString &path, QByteArray &bytes, QString &error, qint64 maxBytes = qint64(1) << 31);
bool write(const QString &path, const QByteArray &bytes, QString &error);

} // namespace WholeFile
