/*
 * Gathers the paths of written files and of changed folders in two sets, so that many writes to
 * one file cost one sync per round. A single lock guards the sets, the figures and the ending
 * flag. Both the background thread and syncNoted swap the sets out under that lock and sync with
 * it released, so noting a path does not wait for a disk operation. The destructor raises the
 * flag, wakes the thread and joins it after its last round.
 */
#include "acquisition/logs/FileSyncer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#endif

#include <utility>

namespace {

// The CPU time of the calling thread so far.
std::chrono::nanoseconds threadCpuTime()
{
#ifdef Q_OS_WIN
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME &time) { return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; };
    // FILETIME counts in steps of 100 ns: 3 kernel and 2 user ticks give 500 ns.
    return std::chrono::nanoseconds((ticks(kernel) + ticks(user)) * 100);
#else
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
#endif
}

#ifdef Q_OS_WIN
std::wstring nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

bool syncFile(const std::wstring &path)
{
    // FlushFileBuffers needs write access. The share flags let a writer keep the file open
    // meanwhile, and OPEN_EXISTING keeps a deleted file from being made again.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    const bool synced = FlushFileBuffers(handle) != 0;
    CloseHandle(handle);
    return synced;
}

// NTFS keeps its folders in its own journal.
bool syncFolder(const std::wstring &)
{
    return true;
}
#else
std::string nativePath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

bool syncDescriptor(const std::string &path, int flags, bool dataOnly)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
#ifdef Q_OS_LINUX
    const bool synced = (dataOnly ? ::fdatasync(fd) : ::fsync(fd)) == 0;
#else
    (void)dataOnly;
    const bool synced = ::fsync(fd) == 0;
#endif
    ::close(fd);
    return synced;
}

// A file's data and what is needed to read it back (its size), not its times.
bool syncFile(const std::string &path)
{
    return syncDescriptor(path, O_RDONLY, true);
}

// A folder's entries: the names of the files made in it.
bool syncFolder(const std::string &path)
{
    return syncDescriptor(path, O_RDONLY | O_DIRECTORY, false);
}
#endif

} // namespace

FileSyncer &FileSyncer::shared()
{
    static FileSyncer syncer;
    return syncer;
}

FileSyncer::~FileSyncer()
{
    {
        // Set under the lock, or the thread could test the flag, miss the notification and then
        // sleep on.
        std::lock_guard guard(lock);
        ending = true;
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}

void FileSyncer::noteWritten(const QString &path)
{
    note(&Noted::files, nativePath(path));
}

void FileSyncer::noteMade(const QString &path)
{
    // For "/data/logs/a.txt" this notes "/data/logs".
    note(&Noted::folders, nativePath(QFileInfo(QDir::fromNativeSeparators(path)).absolutePath()));
}

void FileSyncer::note(std::set<NativePath> Noted::*kind, NativePath path)
{
    std::lock_guard guard(lock);
    // Only the first note after an empty set has to wake the thread; later ones join the round it
    // is already waiting to begin.
    const bool wasIdle = noted.files.empty() && noted.folders.empty();
    (noted.*kind).insert(std::move(path));
    if (!thread.joinable())
        thread = std::thread([this] { run(); });
    if (wasIdle)
        wake.notify_one();
}

void FileSyncer::syncNoted()
{
    sync(takeNoted());
}

FileSyncer::Figures FileSyncer::figures() const
{
    std::lock_guard guard(lock);
    return done;
}

FileSyncer::Noted FileSyncer::takeNoted()
{
    std::lock_guard guard(lock);
    return std::exchange(noted, {});
}

// Waits for a note, lets the writes gather until a period has passed since the last
// round began (a round that took longer is followed at once), syncs them all.
void FileSyncer::run()
{
    std::unique_lock guard(lock);
    // One period back, so that the first round does not wait.
    auto roundStart = std::chrono::steady_clock::now() - Period;
    for (;;) {
        wake.wait(guard, [this] { return ending || !noted.files.empty() || !noted.folders.empty(); });
        // New notes do not cut this wait short, only ending does. After a round begun at 0 s that
        // took 0.5 s, the next begins at 2 s at the earliest; after one that took 3 s the deadline
        // has passed already.
        wake.wait_until(guard, roundStart + Period, [this] { return ending; });
        roundStart = std::chrono::steady_clock::now();
        // Read before unlocking: if ending is set during the sync, another round still picks up
        // what was noted meanwhile.
        const bool last = ending;
        Noted taken = std::exchange(noted, {});
        guard.unlock();
        sync(taken);
        guard.lock();
        if (last && noted.files.empty() && noted.folders.empty())
            return;
    }
}

void FileSyncer::sync(const Noted &taken)
{
    if (taken.files.empty() && taken.folders.empty())
        return;
    const auto start = std::chrono::steady_clock::now();
    const auto cpuStart = threadCpuTime();
    int64_t failed = 0;
    // Files first: a name that survives should lead to the data it names.
    for (const NativePath &file : taken.files)
        failed += syncFile(file) ? 0 : 1;
    for (const NativePath &folder : taken.folders)
        failed += syncFolder(folder) ? 0 : 1;
    const auto busy = std::chrono::steady_clock::now() - start;
    const auto cpu = threadCpuTime() - cpuStart;
    // Taken only now, so callers must not hold the lock: std::mutex is not recursive.
    std::lock_guard guard(lock);
    ++done.rounds;
    // Three files and one folder add 4, failed ones included.
    done.files += int64_t(taken.files.size() + taken.folders.size());
    done.failed += failed;
    done.busy += std::chrono::duration_cast<std::chrono::nanoseconds>(busy);
    done.cpu += cpu;
}
