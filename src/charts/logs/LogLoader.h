#pragma once

#include "charts/files/CsvTable.h"
#include "charts/logs/LogFileLoad.h"

#include <QObject>
#include <QSemaphore>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// Reads log files away from the window's thread (on every core, ParallelLogRead),
// so the window keeps repainting while a big file or a long run of files is
// read. Results arrive on the thread the loader lives in, in file order, a batch
// of files at a time (each told by fileStarted, then fileLoaded); a batch is
// handed on only when the one before has been taken, so a long run never piles
// up in memory. The points of consecutive data logs of one channel are joined
// on the reading thread (RunCurve) and follow their files as one log
// (runLoaded), so the window never copies a run file by file. After cancel(),
// the run's points of the files already told still follow.
// A ".csv" table is read the same way (ParallelTableRead) and arrives whole
// (tableLoaded).
class LogLoader : public QObject {
    Q_OBJECT
public:
    explicit LogLoader(QObject *parent = nullptr);
    // Cancels and waits for the reading thread.
    ~LogLoader() override;

    // Starts reading the files that listFiles gives (it runs on the reading
    // thread too: walking a run of folders on a network share takes time).
    void start(std::function<QStringList()> listFiles);
    // Starts reading the table at path instead.
    void startTable(const QString &path);
    // No further file is read or handed over; finished() follows.
    void cancel();

signals:
    // The reading thread found `total` files and starts on file `index` (from 0).
    void fileStarted(int index, int total, const QString &path);
    // The receiver may take the log's points (it is not used after). A data log
    // whose points joined a run arrives without them: they follow in runLoaded.
    void fileLoaded(LoadedLog &log);
    // The joined points of the files told before, as one data log of their
    // channel (its damaged lines were told with each file).
    void runLoaded(LoadedLog &log);
    // The table that was read, unless the reading was cancelled; the receiver may take it.
    void tableLoaded(CsvTable &table);
    void finished();

private:
    struct Entry;
    struct Batch;
    void join();
    void deliver(Entry &entry, const QStringList &paths);
    void handOver(std::shared_ptr<Batch> batch, const QStringList &paths);

    std::thread worker;
    QSemaphore inFlight;
    std::atomic_bool cancelled = false;
    // Files of the run being joined that fileLoaded told (window's thread only).
    int toldOfRun = 0;
};
