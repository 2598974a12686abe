/*
 * Loads and saves a file as one byte array, turning each failure into a message that names the
 * path. Both functions return false with error set, and leave error alone on success.
 */
#include "charts/files/WholeFile.h"

#include <QFile>
#include <QSaveFile>

namespace WholeFile {

bool read(const QString &path, QByteArray &bytes, QString &error, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString());
        return false;
    }
    // Asked before reading, so that an oversized file never reaches memory; exactly maxBytes is
    // still accepted.
    if (file.size() > maxBytes) {
        error = QStringLiteral("The file \"%1\" is too large to be read.").arg(path);
        return false;
    }
    bytes = file.readAll();
    // readAll has no failure result of its own, so only the file's error state tells a broken read
    // from a short file.
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool write(const QString &path, const QByteArray &bytes, QString &error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString());
        return false;
    }
    // The target is replaced only in commit(), which is not reached after a short write.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace WholeFile
