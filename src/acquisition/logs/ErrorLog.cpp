#include "acquisition/logs/ErrorLog.h"

#include "acquisition/logs/FileSyncer.h"
#include "acquisition/logs/LineJoint.h"
#include "config/datalog/DataLogNames.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <cmath>

QString errorLogFilePath(const ChannelSlot &slot)
{
    return logFilePath(slot.directory, slot.channelName + QLatin1String("_error.txt"));
}

QString errorLogStamp(double days)
{
    constexpr qint64 MsPerDay = 86400000;
    const double wholeDays = std::floor(days);
    qint64 ms = std::llround((days - wholeDays) * MsPerDay);
    QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(wholeDays));
    if (ms >= MsPerDay) {
        date = date.addDays(1);
        ms -= MsPerDay;
    }
    const QDateTime stamp(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
    return stamp.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss.zzz"));
}

namespace {

// Appends the kept lines, after a line cut short by a stop in the middle of a write
// (lineJoint); the caller holds the slot's lock.
bool writeKeptErrorLines(ChannelSlot &slot)
{
    if (slot.pendingErrorLog.isEmpty())
        return true;
    QFile file(errorLogFilePath(slot));
    LogWriteState &state = slot.errorLogWrite;
    const bool existed = file.exists();
    const bool opened = file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered);
    const qint64 sizeBefore = file.size();
    const QByteArray text = (opened ? lineJoint(file) : QByteArray()) + slot.pendingErrorLog;
    const bool written = opened && file.write(text) == text.size();
    const QString problem = QDir::toNativeSeparators(file.fileName()) + QStringLiteral(": ") + file.errorString();
    if (opened && !written)
        file.resize(sizeBefore); // the retry writes the whole text again
    file.close();
    if (written) {
        slot.pendingErrorLog.clear();
        FileSyncer::shared().noteWritten(file.fileName());
        if (!existed)
            FileSyncer::shared().noteMade(file.fileName());
    }
    if (written == state.failing) {
        state.failing = !written;
        state.problem = written ? QString() : problem;
        state.noticeDue = true;
    }
    return written;
}

} // namespace

bool writeErrorLog(ChannelSlot &slot, const QString &commMessage, double now)
{
    QMutexLocker lock(&slot.pendingLogLock);
    slot.pendingErrorLog += (errorLogStamp(now) + QLatin1Char(' ') + commMessage).toLocal8Bit() + "\r\n";
    if (slot.pendingErrorLog.size() > MaxPendingErrorLogChars) {
        const qsizetype cut = slot.pendingErrorLog.indexOf('\n', slot.pendingErrorLog.size() - MaxPendingErrorLogChars);
        slot.pendingErrorLog.remove(0, cut < 0 ? slot.pendingErrorLog.size() : cut + 1);
    }
    return writeKeptErrorLines(slot);
}

bool flushPendingErrorLog(ChannelSlot &slot)
{
    QMutexLocker lock(&slot.pendingLogLock);
    return writeKeptErrorLines(slot);
}

std::optional<QString> takeErrorLogNotice(ChannelSlot &slot)
{
    QMutexLocker lock(&slot.pendingLogLock);
    LogWriteState &state = slot.errorLogWrite;
    if (!state.noticeDue)
        return std::nullopt;
    state.noticeDue = false;
    if (state.failing)
        return QStringLiteral("ERROR LOG NOT WRITTEN (%1), LINES KEPT").arg(state.problem);
    return QStringLiteral("ERROR LOG WRITTEN AGAIN");
}
