#include "DataLog.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutexLocker>

#include <cmath>

namespace {

constexpr double SecondsPerDay = 86400.0;
constexpr double FlushIntervalSeconds = 50.0;
const char *const LineEnd = "\r\n";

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

void ensureFolder(const ChannelSlot &slot)
{
    const QString folder = dataLogFolderPath(slot.directory, slot.channelName, slot.folderNumber);
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
}

QByteArray headerLines(const ChannelSlot &slot)
{
    QByteArray header;
    for (const QString &line : {slot.channelName, slot.titleName, slot.formatFloat})
        header += line.toLocal8Bit() + LineEnd;
    return header;
}

// Starts the next file with the header and every pending line. An existing file of that
// name (numbering restarted in an old folder) is replaced, so no old records are left
// mixed into the new ones.
bool startNextFile(ChannelSlot &slot, double now)
{
    const int previousFileNumber = slot.fileNumber;
    const double previousFileStart = slot.fileStart;
    QFile file(nextDataLogFilePath(slot));
    slot.fileNumber += 1;
    slot.lastFlush = now;
    slot.fileStart = now;

    const QByteArray text = headerLines(slot) + slot.pendingLog.toLocal8Bit();
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size() && file.flush()) {
        slot.pendingLog.clear();
        return true;
    }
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
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return AppendResult::Refused; // locked: tried again at the next write
    const qint64 sizeBefore = file.size();
    const QByteArray text = slot.pendingLog.toLocal8Bit();
    if (file.write(text) != text.size() || !file.flush()) {
        file.resize(sizeBefore); // no half batch that the retry would repeat
        return AppendResult::Refused;
    }
    slot.pendingLog.clear();
    return AppendResult::Written;
}

bool writePending(ChannelSlot &slot, double sampleTime, double now)
{
    if (slot.pendingLog.isEmpty())
        return true;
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

double localNowDays()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QDate(1899, 12, 30).daysTo(now.date()) + now.time().msecsSinceStartOfDay() / (SecondsPerDay * 1000.0);
}

QString systemDecimalPoint()
{
    return QLocale::system().decimalPoint();
}

QString formatLogTime(double days, const QString &decimalPoint)
{
    const QString digits = QString::number(std::fabs(days), 'f', 10);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QString whole = digits.left(point).rightJustified(5, QLatin1Char('0'));
    const bool negative = days < 0 && digits != QLatin1String("0.0000000000");
    return (negative ? QStringLiteral("-") : QString()) + whole + decimalPoint + digits.mid(point + 1);
}

double roundToLogTime(double days)
{
    return QString::number(days, 'f', 10).toDouble();
}

QString logFilePath(const QString &directory, const QString &name)
{
    QString base = QDir::fromNativeSeparators(directory);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QDir::toNativeSeparators(base + name);
}

QString dataLogFolderPath(const QString &directory, const QString &channelName, int folderNumber)
{
    return logFilePath(directory, channelName + QLatin1Char('_') + QString::number(folderNumber));
}

QString dataLogFilePath(const QString &directory, const QString &channelName, int folderNumber, int fileNumber)
{
    return logFilePath(dataLogFolderPath(directory, channelName, folderNumber),
                    channelName + QLatin1Char('_') + QString::number(fileNumber) + QLatin1String(".txt"));
}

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
    ensureFolder(slot);
    const double secondsSinceFlush = (sampleTime - slot.lastFlush) * SecondsPerDay;
    if (sampleTime != 0) {
        // Composed whole: a long value text is never cut to fit a fixed line buffer.
        slot.pendingLog += QString::number(lineNumber) + QLatin1Char(';') + formatLogTime(sampleTime, decimalPoint) +
                           QLatin1Char(';') + valueText + QLatin1String(LineEnd);
        ++lineNumber;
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
    ensureFolder(slot);
    return writePending(slot, 0, now);
}
