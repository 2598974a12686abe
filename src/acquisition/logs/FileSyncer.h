#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>

// Brings what the logs and the publish queue wrote from the system's cache to the
// disk (fdatasync, FlushFileBuffers on Windows), on a thread of its own, so that a
// power cut loses only the last few seconds. Writers only name the files they
// wrote; nothing they do waits for the disk. Rounds begin Period apart (or one
// right after the other, when the disk takes longer); a file noted is synced by the
// next round, within Period plus the time the disk takes. A file made new also has its
// folder synced, so that its name survives as well as its contents. What was
// noted last is synced when the syncer ends (the end of the program).
class FileSyncer {
public:
    static constexpr std::chrono::milliseconds Period{2000};

    // What the syncer has done so far.
    struct Figures {
        int64_t rounds = 0;
        int64_t files = 0;   // files and folders synced
        int64_t failed = 0;  // of those, refused (gone, unreadable)
        std::chrono::nanoseconds busy{0}; // time spent syncing
        std::chrono::nanoseconds cpu{0};  // CPU time of that
    };

    // The one syncer of the program.
    static FileSyncer &shared();

    FileSyncer() = default;
    ~FileSyncer();
    FileSyncer(const FileSyncer &) = delete;
    FileSyncer &operator=(const FileSyncer &) = delete;

    // The file at path was written. Starts the syncer's thread on the first call.
    void noteWritten(const QString &path);
    // A file or folder was made at path: the folder that holds it changed.
    void noteMade(const QString &path);
    // Syncs everything noted so far, on the calling thread.
    void syncNoted();
    Figures figures() const;

private:
#ifdef Q_OS_WIN
    using NativePath = std::wstring;
#else
    using NativePath = std::string;
#endif
    struct Noted {
        std::set<NativePath> files;
        std::set<NativePath> folders;
    };

    void note(std::set<NativePath> Noted::*kind, NativePath path);
    void run();
    Noted takeNoted();
    void sync(const Noted &noted);

    mutable std::mutex lock;
    std::condition_variable wake;
    Noted noted;
    Figures done;
    bool ending = false;
    std::thread thread;
};
