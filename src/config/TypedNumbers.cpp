/*
 * Checks the texts of the channel dialog's fields and words the refusal the operator sees.
 * missingRequiredFields() collects the caption of each empty required field, while
 * typedNumberProblem() stops at the first number that is malformed or out of range. The helpers
 * return an empty text for a good number, which the search for the first problem relies on.
 */
#include "config/TypedNumbers.h"

#include "config/ChannelSettings.h"
#include "config/NumberText.h"
#include "config/ProtocolWords.h"

#include <optional>

namespace {

QString refusal(const QString &caption, const QString &text, const QString &range)
{
    // One arg() call fills all three places: with chained calls, a "%2" typed by the operator
    // would itself be taken for a place to fill.
    return QStringLiteral("The %1 \"%2\" is not allowed: it must be %3.").arg(caption, text, range);
}

// unit: what the number counts ("minutes"), or empty.
QString wholeNumberProblem(const QString &caption, const QString &text, NumberRange range, const QString &unit = {})
{
    const std::optional<int> value = integerFromText(text);
    if (value && *value >= range.min && *value <= range.max)
        return QString();
    const QString counted = unit.isEmpty() ? QString() : QStringLiteral(" of ") + unit;
    return refusal(caption, text,
                   QStringLiteral("a whole number%1 from %2 to %3").arg(counted).arg(range.min).arg(range.max));
}

QString readIntervalProblem(const QString &text, QChar separator)
{
    // Three decimals turn seconds into whole milliseconds: "0.010" gives 10, the least allowed.
    const std::optional<qint64> ms = truncatedDecimal(text, separator, 3);
    if (ms && *ms >= ReadIntervalRangeMs.min && *ms <= ReadIntervalRangeMs.max)
        return QString();
    // Only 0 to 9 ms gets the short message; a negative or too large number, or a text that is no
    // number, gets the full refusal below.
    if (ms && *ms >= 0 && *ms < ReadIntervalRangeMs.min)
        return QStringLiteral("Min interval time is 10 msec!");
    // Built with the separator in use: with a comma the range reads "from 0,010 to 9999999".
    const QString least = QStringLiteral("0") + separator + QStringLiteral("010");
    return refusal(QStringLiteral("Read Interval"), text,
                   QStringLiteral("a number of seconds from %1 to %2, written with \"%3\"")
                       .arg(least)
                       .arg(ReadIntervalRangeMs.max / 1000)
                       .arg(separator));
}

} // namespace

QStringList missingRequiredFields(const ChannelFileFields &f)
{
    // Function is a number, not a text: a negative one counts as empty, 0 as given. comPort serves
    // both kinds of connection, so only its caption depends on commType.
    const std::pair<bool, const char *> required[] = {
        {f.channelName.isEmpty(), "Channel Name"},
        {f.groupName.isEmpty(), "Group Name"},
        {f.readInterval.isEmpty(), "Read Interval"},
        {f.responseTime.isEmpty(), "Response Time"},
        {f.timeOut.isEmpty(), "Timeout"},
        {f.comPort.isEmpty(), commTypeFromNumber(f.commType) == CommType::Serial ? "COM Port" : "Ethernet Node"},
        {f.slaveId.isEmpty(), "Slave ID"},
        {f.function < 0, "Function"},
        {f.offset.isEmpty(), "Offset"},
    };
    QStringList missing;
    for (const auto &[empty, caption] : required) {
        if (empty)
            missing << QString::fromLatin1(caption);
    }
    return missing;
}

QString typedNumberProblem(const ChannelFileFields &f, QChar separator)
{
    // All checks run, and their order decides what is reported: with a bad Timeout and a bad
    // Offset, the Timeout is named.
    const QString problems[] = {
        readIntervalProblem(f.readInterval, separator),
        wholeNumberProblem(QStringLiteral("Response Time"), f.responseTime, ResponseTimeRangeMs,
                           QStringLiteral("milliseconds")),
        wholeNumberProblem(QStringLiteral("Timeout"), f.timeOut, TimeOutRangeMs, QStringLiteral("milliseconds")),
        wholeNumberProblem(QStringLiteral("Slave ID"), f.slaveId, {MinSlaveId, MaxSlaveId}),
        wholeNumberProblem(QStringLiteral("Offset"), f.offset, {0, MaxOffset}),
        wholeNumberProblem(QStringLiteral("New File Interval"), f.newFileInterval, FileIntervalRangeMinutes,
                           QStringLiteral("minutes")),
        wholeNumberProblem(QStringLiteral("New Folder Interval"), f.newFolderInterval, FolderIntervalRangeHours,
                           QStringLiteral("hours")),
    };
    for (const QString &problem : problems) {
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}
