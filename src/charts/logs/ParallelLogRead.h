#pragma once

#include "charts/logs/LogFileLoad.h"

#include <QStringList>

#include <functional>

// Reads log files on a pool of threads and hands them on in file order, each as
// one read of it alone gives it: a large log is read in parts (split at
// line ends) at the same time and joined, the files of a run are read side by
// side. Only a bounded number of parts is read ahead of the one handed on, so
// a long run never piles up in memory. Touches no widget.
namespace ParallelLogRead {

struct Settings {
    int threads = 0;                       // 0: one per core
    qint64 partBytes = qint64(2) << 20;    // a log of twice this is read in parts
};

struct Receiver {
    // The file at `index` is the next to be handed on (its parts are being read).
    std::function<void(int index)> starting;
    // Takes the file at `index`; false stops the reading (nothing further is handed on).
    std::function<bool(int index, LoadedLog &&log)> take;
};

void run(const QStringList &paths, const Receiver &receiver, const Settings &settings = {});

// The threads the settings read on, and the bytes they read ahead of the part being joined.
int threadsOf(const Settings &settings);
qint64 aheadBytes(const Settings &settings);

} // namespace ParallelLogRead
