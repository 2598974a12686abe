#include "acquisition/logs/DataLog.h"

#include "config/datalog/DataLogNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <utility>

namespace {

constexpr double SecondsPerDay = 86400.0;
constexpr double FlushIntervalSeconds = 50.0;

// Where the interval of the next file or folder ends, in days, rounded like log times.
double intervalDays(uint32_t amount, double unitsPerDay)
{
    return roundToLogTime(amount / unitsPerDay);
}

// Folder rollover: newFolderInterval hours after folderStart the log moves to the next
// folder, where numbering of files and lines starts again.
void rollFolderIfDue(ChannelSlot &slot, int &lineNumber, double sampleTime, double now)
{
    if (sampleTime - slot.folderStart <= intervalDays(slot.newFolderInterval, 24.0))
        return;
    slot.folderStart = now;
    slot.folderNumber += 1;
    slot.fileNumber = 1;
    lineNumber = 1;
}

bool ensureFolder(const ChannelSlot &slot)
{
    const QString folder = dataLogFolderPath(slot.directory, slot.channelName, slot.folderNumber);
    return QFileInfo(folder).isDir() || QDir().mkpath(folder);
}

// Past the bound the oldest pending lines go first, a megabyte at a time so that
// every new line does not move the whole text; what went is counted.
void boundPendingLog(ChannelSlot &slot)
{
    if (slot.pendingLog.size() <= MaxPendingLogChars)
        return;
    const qsizetype excess = slot.pendingLog.size() - (MaxPendingLogChars - PendingLogDropChars);
    const qsizetype lineEnd = slot.pendingLog.indexOf(QLatin1Char('\n'), excess - 1);
    const qsizetype cut = lineEnd < 0 ? slot.pendingLog.size() : lineEnd + 1;
    slot.logWrite.droppedLines += QStringView(slot.pendingLog).left(cut).count(QLatin1Char('\n'));
    slot.pendingLog.remove(0, cut);
}

// A write that failed is told once; the first one that works again is told too.
void noteWriteOutcome(ChannelSlot &slot, bool written, const QString &problem = QString())
{
    LogWriteState &state = slot.logWrite;
    if (written == !state.failing)
        return;
    state.failing = !written;
    state.problem = problem;
    state.noticeDue = true;
}

QString fileProblem(const QFile &file)
{
    return QDir::toNativeSeparators(file.fileName()) + QStringLiteral(": ") + file.errorString();
}

QByteArray headerText(const ChannelSlot &slot)
{
    return DataLogHeader{slot.channelName, slot.titleName, QString::number(slot.decimalsIndex)}.text();
}

// Starts the next file with the header and every pending line. A data log that exists
// already (numbering restarted in an old folder, a file put there by hand) is never
// touched: the file takes the next free number.
bool startNextFile(ChannelSlot &slot, double now)
{
    const int previousFileNumber = slot.fileNumber;
    const double previousFileStart = slot.fileStart;
    while (QFileInfo::exists(nextDataLogFilePath(slot)))
        slot.fileNumber += 1;
    QFile file(nextDataLogFilePath(slot));
    slot.fileNumber += 1;
    slot.lastFlush = now;
    slot.fileStart = now;

    const QByteArray text = headerText(slot) + slot.pendingLog.toLocal8Bit();
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(text) == text.size() && file.flush()) {
        slot.pendingLog.clear();
        noteWriteOutcome(slot, true);
        return true;
    }
    noteWriteOutcome(slot, false, fileProblem(file));
    // Keep the lines and the numbering so the file is tried again at the next write.
    if (file.isOpen()) {
        file.close();
        file.remove();
    }
    slot.fileNumber = previousFileNumber;
    slot.fileStart = previousFileStart;
    return false;
}

enum class AppendResult { Written, FileNotStarted, Refused };

// Appends the pending lines to the current file. A current file that is missing or was
// never started (empty, no header) takes no lines: they wait for the next new file,
// which gets the header and all of them.
AppendResult appendToCurrentFile(ChannelSlot &slot, double now)
{
    slot.lastFlush = now;
    QFile file(dataLogFilePath(slot));
    if (!file.exists() || file.size() == 0)
        return AppendResult::FileNotStarted;
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append)) {
        noteWriteOutcome(slot, false, fileProblem(file)); // locked or read-only: tried again at the next write
        return AppendResult::Refused;
    }
    const qint64 sizeBefore = file.size();
    const QByteArray text = slot.pendingLog.toLocal8Bit();
    if (file.write(text) != text.size() || !file.flush()) {
        noteWriteOutcome(slot, false, fileProblem(file));
        file.resize(sizeBefore); // no half batch that the retry would repeat
        return AppendResult::Refused;
    }
    slot.pendingLog.clear();
    noteWriteOutcome(slot, true);
    return AppendResult::Written;
}

bool writePending(ChannelSlot &slot, double sampleTime, double now)
{
    if (slot.pendingLog.isEmpty())
        return true;
    if (!ensureFolder(slot)) {
        slot.lastFlush = now;
        noteWriteOutcome(slot, false,
                         QDir::toNativeSeparators(dataLogFolderPath(slot.directory, slot.channelName, slot.folderNumber))
                             + QStringLiteral(": the folder cannot be made"));
        return false;
    }
    if (sampleTime - slot.fileStart > intervalDays(slot.newFileInterval, 1440.0))
        return startNextFile(slot, now);
    switch (appendToCurrentFile(slot, now)) {
    case AppendResult::Written:
        return true;
    case AppendResult::Refused:
        return false;
    case AppendResult::FileNotStarted:
        break;
    }
    // The last write before the program ends cannot wait for the next file to fall due.
    if (slot.flushNow.load(std::memory_order_acquire))
        return startNextFile(slot, now);
    QFile placeholder(dataLogFilePath(slot));
    if (!placeholder.exists() && placeholder.open(QIODevice::WriteOnly))
        placeholder.close();
    return false;
}

} // namespace

QString dataLogFilePath(const ChannelSlot &slot)
{
    return dataLogFilePath(slot.directory, slot.channelName, slot.folderNumber, slot.fileNumber - 1);
}

QString nextDataLogFilePath(const ChannelSlot &slot)
{
    return dataLogFilePath(slot.directory, slot.channelName, slot.folderNumber, slot.fileNumber);
}

bool appendLogSample(ChannelSlot &slot, int &lineNumber, double sampleTime, const QString &valueText,
                    double now, const QString &decimalPoint)
{
    QMutexLocker lock(&slot.pendingLogLock);
    rollFolderIfDue(slot, lineNumber, sampleTime, now);
    const double secondsSinceFlush = (sampleTime - slot.lastFlush) * SecondsPerDay;
    if (sampleTime != 0) {
        slot.pendingLog += dataLogLine(lineNumber, sampleTime, valueText, decimalPoint);
        ++lineNumber;
        boundPendingLog(slot);
    }
    const bool due = secondsSinceFlush > FlushIntervalSeconds && !slot.pendingLog.isEmpty();
    if (!due && !slot.flushNow.load(std::memory_order_acquire))
        return true;
    return writePending(slot, sampleTime, now);
}

bool flushPendingLog(ChannelSlot &slot, double now)
{
    QMutexLocker lock(&slot.pendingLogLock);
    slot.flushNow.store(true, std::memory_order_release);
    return writePending(slot, 0, now);
}

std::optional<QString> takeDataLogNotice(ChannelSlot &slot)
{
    QMutexLocker lock(&slot.pendingLogLock);
    LogWriteState &state = slot.logWrite;
    if (!state.noticeDue)
        return std::nullopt;
    state.noticeDue = false;
    if (state.failing)
        return QStringLiteral("DATA LOG NOT WRITTEN (%1), LINES KEPT").arg(state.problem);
    const qint64 dropped = std::exchange(state.droppedLines, 0);
    if (dropped > 0)
        return QStringLiteral("DATA LOG WRITTEN AGAIN, %1 OLDEST LINES LOST").arg(dropped);
    return QStringLiteral("DATA LOG WRITTEN AGAIN");
}
