#include "config/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString lockFolder()
{
    QString folder = qEnvironmentVariable("KESTROVA_LOCK_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder;
}

} // namespace

SingleInstance::SingleInstance()
    : lockPath(QDir(lockFolder()).filePath(QStringLiteral("kestrova.lock")))
{
}

bool SingleInstance::tryAcquire()
{
    if (lock && lock->isLocked())
        return true;
    QDir().mkpath(QFileInfo(lockPath).absolutePath());
    lock = std::make_unique<QLockFile>(lockPath);
    // The lock lives as long as the program, so it never turns stale by age;
    // only a lock whose process has died is taken over.
    lock->setStaleLockTime(0);
    return lock->tryLock(0);
}

void SingleInstance::release()
{
    if (lock)
        lock->unlock();
}

QString SingleInstance::lockFilePath() const
{
    return lockPath;
}
