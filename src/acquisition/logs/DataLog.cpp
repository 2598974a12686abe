#include "acquisition/logs/DataLog.h"

#include "acquisition/logs/FileSyncer.h"
#include "acquisition/logs/LineJoint.h"
#include "config/datalog/DataLogNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double SecondsPerDay = 86400.0;
// Sample times keep ten decimals of a day (under 9 us): a write due within that is due.
constexpr double DueTolerance = 1e-4 / SecondsPerDay;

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

// File rollover: a line more than newFileInterval minutes of sample time after
// fileStart belongs to the next file (one on the end of the interval still to this one).
bool beyondFileInterval(const ChannelSlot &slot, double sampleTime)
{
    return sampleTime - slot.fileStart > intervalDays(slot.newFileInterval, 1440.0) + DueTolerance;
}

// Where the file interval that holds sampleTime starts: the first file of a run at its
// first line, every later one a whole number of intervals after it, so that each file
// holds the minutes it says, whenever its lines were written.
double fileIntervalStart(const ChannelSlot &slot, double sampleTime)
{
    const double interval = intervalDays(slot.newFileInterval, 1440.0);
    if (slot.fileStart == 0 || interval <= 0)
        return sampleTime;
    const double passed = std::ceil((sampleTime - slot.fileStart - DueTolerance) / interval) - 1;
    return roundToLogTime(slot.fileStart + std::max(passed, 1.0) * interval);
}

// Pending lines go out once LogWriteDelaySeconds of sample time passed since the last
// write; a new file or a big batch at once, unless writing fails (then it is tried
// again at that pace only).
std::optional<double> dueTime(const ChannelSlot &slot)
{
    if (slot.pendingLog.isEmpty())
        return std::nullopt;
    return slot.lastFlush + LogWriteDelaySeconds / SecondsPerDay;
}

bool writeDue(const ChannelSlot &slot, double sampleTime)
{
    const std::optional<double> due = dueTime(slot);
    if (!due)
        return false;
    if (slot.flushNow.load(std::memory_order_acquire) || sampleTime >= *due - DueTolerance)
        return true;
    return !slot.logWrite.failing && (slot.logWrite.newFileDue || slot.pendingLog.size() >= LogWriteChars);
}

bool ensureFolder(const ChannelSlot &slot)
{
    const QString folder = dataLogFolderPath(slot.directory, slot.channelName, slot.folderNumber);
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    FileSyncer::shared().noteMade(folder);
    return true;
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

// Makes the next file, at the next free number, with the header and every pending line.
// A data log that exists already (numbering restarted in an old folder, a file put
// there by hand) is never touched. On failure the numbering is kept for the next try.
bool createNextFile(ChannelSlot &slot)
{
    const int previousFileNumber = slot.fileNumber;
    while (QFileInfo::exists(nextDataLogFilePath(slot)))
        slot.fileNumber += 1;
    QFile file(nextDataLogFilePath(slot));
    const QByteArray text = headerText(slot) + slot.pendingLog.toLocal8Bit();
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered) && file.write(text) == text.size()) {
        file.close();
        FileSyncer::shared().noteWritten(file.fileName());
        FileSyncer::shared().noteMade(file.fileName());
        slot.pendingLog.clear();
        noteWriteOutcome(slot, true);
        return true;
    }
    noteWriteOutcome(slot, false, fileProblem(file));
    if (file.isOpen()) {
        file.close();
        file.remove();
    }
    slot.fileNumber = previousFileNumber;
    return false;
}

enum class AppendResult { Written, FileNotStarted, Refused };

// Appends the pending lines to the file at path, after a line cut short by a stop in
// the middle of a write (lineJoint). A file that is missing or was never started
// (empty, no header) takes no lines.
AppendResult appendToFile(ChannelSlot &slot, const QString &path)
{
    QFile file(path);
    if (file.size() == 0)
        return AppendResult::FileNotStarted;
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        noteWriteOutcome(slot, false, fileProblem(file)); // locked or read-only: tried again at the next write
        return AppendResult::Refused;
    }
    const qint64 sizeBefore = file.size();
    const QByteArray text = lineJoint(file) + slot.pendingLog.toLocal8Bit();
    if (file.write(text) != text.size()) {
        noteWriteOutcome(slot, false, fileProblem(file));
        file.resize(sizeBefore); // no half batch that the retry would repeat
        return AppendResult::Refused;
    }
    file.close();
    FileSyncer::shared().noteWritten(path);
    slot.pendingLog.clear();
    noteWriteOutcome(slot, true);
    return AppendResult::Written;
}

// The new file that fell due. When the lines since the folder began went ahead into
// it already (beginNextFile), it is continued.
bool startNextFile(ChannelSlot &slot)
{
    LogWriteState &state = slot.logWrite;
    const AppendResult continued =
        state.nextFileBegun ? appendToFile(slot, nextDataLogFilePath(slot)) : AppendResult::FileNotStarted;
    if (continued == AppendResult::Refused)
        return false;
    state.nextFileBegun = false;
    if (continued == AppendResult::FileNotStarted && !createNextFile(slot))
        return false;
    slot.fileNumber += 1;
    state.newFileDue = false;
    return true;
}

// No file takes lines yet: a new folder whose first file is not due, or a current file
// that went away. The current number gets an empty file, as it always did, and the
// lines go ahead into the next file, which the new file continues once it is due:
// they wait on the disk, not in memory.
bool beginNextFile(ChannelSlot &slot)
{
    QFile placeholder(dataLogFilePath(slot));
    if (!placeholder.exists() && placeholder.open(QIODevice::WriteOnly))
        placeholder.close();
    if (!createNextFile(slot))
        return false;
    slot.logWrite.nextFileBegun = true;
    return true;
}

// Writes the pending lines, into the next file when a line of its interval is among
// them; sampleTime (0: none) is the time of this write for the next one.
bool writePending(ChannelSlot &slot, double sampleTime)
{
    if (slot.pendingLog.isEmpty())
        return true;
    if (sampleTime != 0)
        slot.lastFlush = sampleTime;
    if (!ensureFolder(slot)) {
        noteWriteOutcome(slot, false,
                         QDir::toNativeSeparators(dataLogFolderPath(slot.directory, slot.channelName, slot.folderNumber))
                             + QStringLiteral(": the folder cannot be made"));
        return false;
    }
    if (slot.logWrite.newFileDue)
        return startNextFile(slot);
    const QString path = slot.logWrite.nextFileBegun ? nextDataLogFilePath(slot) : dataLogFilePath(slot);
    switch (appendToFile(slot, path)) {
    case AppendResult::Written:
        return true;
    case AppendResult::Refused:
        return false;
    case AppendResult::FileNotStarted:
        break;
    }
    return beginNextFile(slot);
}

// A line of the next file interval came: the lines of the interval that ends go to
// their file first (while a file of this run takes lines), and the next write
// starts the next file. A write that fails keeps its lines for the next file.
void endFileInterval(ChannelSlot &slot, double sampleTime)
{
    if (slot.fileStart != 0 && !slot.logWrite.newFileDue)
        writePending(slot, 0);
    slot.fileStart = fileIntervalStart(slot, sampleTime);
    slot.logWrite.newFileDue = true;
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

bool appendLogSample(ChannelSlot &slot, int &lineNumber, const Sample &sample, double now,
                     const QString &decimalPoint)
{
    const double sampleTime = sample.time;
    QMutexLocker lock(&slot.pendingLogLock);
    rollFolderIfDue(slot, lineNumber, sampleTime, now);
    if (sampleTime != 0) {
        if (beyondFileInterval(slot, sampleTime))
            endFileInterval(slot, sampleTime);
        slot.pendingLog += dataLogLine(lineNumber, sampleTime, sample.text, decimalPoint);
        ++lineNumber;
        boundPendingLog(slot);
    }
    if (!writeDue(slot, sampleTime))
        return true;
    return writePending(slot, sampleTime);
}

std::optional<double> pendingLogDue(ChannelSlot &slot)
{
    QMutexLocker lock(&slot.pendingLogLock);
    return dueTime(slot);
}

std::optional<double> writeDueLog(ChannelSlot &slot, double sampleTime, double dueBy)
{
    QMutexLocker lock(&slot.pendingLogLock);
    if (writeDue(slot, dueBy)) {
        // A round decides no new file: that is left to the lines themselves.
        slot.lastFlush = sampleTime;
        writePending(slot, 0);
    }
    return dueTime(slot);
}

bool writePendingLog(ChannelSlot &slot)
{
    QMutexLocker lock(&slot.pendingLogLock);
    return writePending(slot, 0);
}

bool flushPendingLog(ChannelSlot &slot)
{
    slot.flushNow.store(true, std::memory_order_release);
    return writePendingLog(slot);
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
