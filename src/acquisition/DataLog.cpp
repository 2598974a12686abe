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
    return RoundToLogTime(amount / unitsPerDay);
}

// Folder rollover: NewFolderInterval hours after FolderStart the log moves to the next
// folder, where numbering of files and lines starts again.
void rollFolderIfDue(TChannelSlot &slot, int &lineNumber, double sampleTime, double now)
{
    if (sampleTime - slot.FolderStart <= intervalDays(slot.NewFolderInterval, 24.0))
        return;
    slot.FolderStart = now;
    slot.FolderNumber += 1;
    slot.FileNumber = 1;
    lineNumber = 1;
}

void ensureFolder(const TChannelSlot &slot)
{
    const QString folder = DataLogFolderPath(slot.Directory, slot.ChannelName, slot.FolderNumber);
    if (!QFileInfo::exists(folder))
        QDir().mkpath(folder);
}

QByteArray headerLines(const TChannelSlot &slot)
{
    QByteArray header;
    for (const QString &line : {slot.ChannelName, slot.TitleName, slot.FormatFloat})
        header += line.toLocal8Bit() + LineEnd;
    return header;
}

// Starts the next file with the header and every pending line. An existing file of that
// name (numbering restarted in an old folder) is replaced, so no old records are left
// mixed into the new ones.
bool startNextFile(TChannelSlot &slot, double now)
{
    const int previousFileNumber = slot.FileNumber;
    const double previousFileStart = slot.FileStart;
    QFile file(NextDataLogFilePath(slot));
    slot.FileNumber += 1;
    slot.LastFlush = now;
    slot.FileStart = now;

    const QByteArray text = headerLines(slot) + slot.PendingLog.toLocal8Bit();
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size() && file.flush()) {
        slot.PendingLog.clear();
        return true;
    }
    // Keep the lines and the numbering so the file is tried again at the next write.
    if (file.isOpen()) {
        file.close();
        file.remove();
    }
    slot.FileNumber = previousFileNumber;
    slot.FileStart = previousFileStart;
    return false;
}

enum class AppendResult { Written, FileNotStarted, Refused };

// Appends the pending lines to the current file. A current file that is missing or was
// never started (empty, no header) takes no lines: they wait for the next new file,
// which gets the header and all of them.
AppendResult appendToCurrentFile(TChannelSlot &slot, double now)
{
    slot.LastFlush = now;
    QFile file(DataLogFilePath(slot));
    if (!file.exists() || file.size() == 0)
        return AppendResult::FileNotStarted;
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return AppendResult::Refused; // locked: tried again at the next write
    const qint64 sizeBefore = file.size();
    const QByteArray text = slot.PendingLog.toLocal8Bit();
    if (file.write(text) != text.size() || !file.flush()) {
        file.resize(sizeBefore); // no half batch that the retry would repeat
        return AppendResult::Refused;
    }
    slot.PendingLog.clear();
    return AppendResult::Written;
}

bool writePending(TChannelSlot &slot, double sampleTime, double now)
{
    if (slot.PendingLog.isEmpty())
        return true;
    if (sampleTime - slot.FileStart > intervalDays(slot.NewFileInterval, 1440.0))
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
    if (slot.FlushNow.load(std::memory_order_acquire))
        return startNextFile(slot, now);
    QFile placeholder(DataLogFilePath(slot));
    if (!placeholder.exists() && placeholder.open(QIODevice::WriteOnly))
        placeholder.close();
    return false;
}

} // namespace

double LocalNowDays()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QDate(1899, 12, 30).daysTo(now.date()) + now.time().msecsSinceStartOfDay() / (SecondsPerDay * 1000.0);
}

QString SystemDecimalPoint()
{
    return QLocale::system().decimalPoint();
}

QString FormatLogTime(double days, const QString &decimalPoint)
{
    const QString digits = QString::number(std::fabs(days), 'f', 10);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QString whole = digits.left(point).rightJustified(5, QLatin1Char('0'));
    const bool negative = days < 0 && digits != QLatin1String("0.0000000000");
    return (negative ? QStringLiteral("-") : QString()) + whole + decimalPoint + digits.mid(point + 1);
}

double RoundToLogTime(double days)
{
    return QString::number(days, 'f', 10).toDouble();
}

QString LogFilePath(const QString &directory, const QString &name)
{
    QString base = QDir::fromNativeSeparators(directory);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QDir::toNativeSeparators(base + name);
}

QString DataLogFolderPath(const QString &directory, const QString &channelName, int folderNumber)
{
    return LogFilePath(directory, channelName + QLatin1Char('_') + QString::number(folderNumber));
}

QString DataLogFilePath(const QString &directory, const QString &channelName, int folderNumber, int fileNumber)
{
    return LogFilePath(DataLogFolderPath(directory, channelName, folderNumber),
                    channelName + QLatin1Char('_') + QString::number(fileNumber) + QLatin1String(".txt"));
}

QString DataLogFilePath(const TChannelSlot &slot)
{
    return DataLogFilePath(slot.Directory, slot.ChannelName, slot.FolderNumber, slot.FileNumber - 1);
}

QString NextDataLogFilePath(const TChannelSlot &slot)
{
    return DataLogFilePath(slot.Directory, slot.ChannelName, slot.FolderNumber, slot.FileNumber);
}

bool WriteLogSample(TChannelSlot &slot, int &lineNumber, double sampleTime, const QString &valueText,
                    double now, const QString &decimalPoint)
{
    QMutexLocker lock(&slot.PendingLogLock);
    rollFolderIfDue(slot, lineNumber, sampleTime, now);
    ensureFolder(slot);
    const double secondsSinceFlush = (sampleTime - slot.LastFlush) * SecondsPerDay;
    if (sampleTime != 0) {
        // Composed whole: a long value text is never cut to fit a fixed line buffer.
        slot.PendingLog += QString::number(lineNumber) + QLatin1Char(';') + FormatLogTime(sampleTime, decimalPoint) +
                           QLatin1Char(';') + valueText + QLatin1String(LineEnd);
        ++lineNumber;
    }
    const bool due = secondsSinceFlush > FlushIntervalSeconds && !slot.PendingLog.isEmpty();
    if (!due && !slot.FlushNow.load(std::memory_order_acquire))
        return true;
    return writePending(slot, sampleTime, now);
}

bool FlushPendingLog(TChannelSlot &slot, double now)
{
    QMutexLocker lock(&slot.PendingLogLock);
    slot.FlushNow.store(true, std::memory_order_release);
    ensureFolder(slot);
    return writePending(slot, 0, now);
}
