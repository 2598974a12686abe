#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// Keeps a second copy of the program from running in the same user session:
// a lock file kestrova.lock in the runtime folder (the temporary folder when
// there is none; KESTROVA_LOCK_DIR overrides it). A lock left behind by a
// process that has died is taken over.
class SingleInstance {
public:
    SingleInstance();

    // True when this object holds the lock (also when it already held it).
    bool tryAcquire();
    void release();

    QString lockFilePath() const;

private:
    QString lockPath;
    std::unique_ptr<QLockFile> lock;
};
