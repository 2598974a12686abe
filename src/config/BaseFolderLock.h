#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Keeps a second process from writing into one base folder: a lock file
// kestrova.lock in the base folder itself, whichever program, user or session
// the other process belongs to. A lock left by a process that has died is taken
// over. The lock file names the process that holds it.
class BaseFolderLock {
public:
    explicit BaseFolderLock(const QString &baseFolder);

    // False only when a live process holds the lock. True when this object holds
    // it, and also when the folder cannot be written at all (nothing to guard).
    bool tryAcquire();
    // Why the last tryAcquire failed, for the operator: the folder and, where the
    // lock file tells it, the program and process that hold it.
    QString refusalText() const;

    QString lockFilePath() const;

private:
    QString folder;
    QString lockPath;
    std::unique_ptr<QLockFile> lock;
};
