#include "config/SaveNotice.h"

#include "config/MessageSeam.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace {

QMutex lock;
QSet<QString> failingFiles;

} // namespace

void noteSaveResult(const QString &path, bool saved, const QString &failureText)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    {
        QMutexLocker locker(&lock);
        if (saved) {
            failingFiles.remove(key);
            return;
        }
        if (failingFiles.contains(key))
            return;
        failingFiles.insert(key);
    }
    MessageSeam::current().show(QStringLiteral("Error"), failureText);
}
