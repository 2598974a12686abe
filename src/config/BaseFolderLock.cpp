#include "config/BaseFolderLock.h"

#include <QDir>
#include <QSysInfo>

BaseFolderLock::BaseFolderLock(const QString &baseFolder)
    : folder(QDir::toNativeSeparators(QDir::cleanPath(baseFolder))),
      lockPath(QDir(baseFolder).filePath(QStringLiteral("kestrova.lock")))
{
}

bool BaseFolderLock::tryAcquire()
{
    if (lock && lock->isLocked())
        return true;
    QDir().mkpath(QFileInfo(lockPath).absolutePath());
    lock = std::make_unique<QLockFile>(lockPath);
    // Held as long as the program runs: only a lock whose process died is stale.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return true;
    // A folder that cannot be written at all keeps nobody's logs, ours included;
    // the start-up says so itself. Only a lock held by a live process refuses.
    return lock->error() != QLockFile::LockFailedError;
}

QString BaseFolderLock::refusalText() const
{
    qint64 pid = 0;
    QString host, program;
    if (!lock || !lock->getLockInfo(&pid, &host, &program))
        return QStringLiteral("The base folder %1 is in use by another program.").arg(folder);
    if (program.isEmpty())
        program = QStringLiteral("another program");
    QString holder = QStringLiteral("%1, process %2").arg(program).arg(pid);
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        holder += QStringLiteral(" on %1").arg(host);
    return QStringLiteral("The base folder %1 is in use by %2.").arg(folder, holder);
}

QString BaseFolderLock::lockFilePath() const
{
    return lockPath;
}
