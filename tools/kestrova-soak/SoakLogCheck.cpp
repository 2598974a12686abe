#include "tools/kestrova-soak/SoakLogCheck.h"

#include "config/datalog/DataLogFormat.h"
#include "config/datalog/DataLogNames.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

class LineSequence {
public:
    explicit LineSequence(ChannelLogCheck &check) : check(check) {}

    void startFolder() { numbered = false; }

    void take(const QString &where, const QByteArray &line)
    {
        const QList<QByteArray> fields = line.split(DataLogFieldSeparator);
        bool numberOk = false;
        bool timeOk = false;
        const qint64 number = fields.value(0).toLongLong(&numberOk);
        const double time = QByteArray(fields.value(1)).replace(',', '.').toDouble(&timeOk);
        if (fields.size() != 3 || !numberOk || !timeOk || fields[2].isEmpty()) {
            check.problems << QStringLiteral("%1: torn line \"%2\"").arg(where, QString::fromLatin1(line));
            return;
        }
        if (numbered && number != previousNumber + 1)
            check.problems << QStringLiteral("%1: number %2 follows %3").arg(where).arg(number).arg(previousNumber);
        if (timed && time < previousTime)
            check.problems << QStringLiteral("%1: time goes back at number %2").arg(where).arg(number);
        numbered = timed = true;
        previousNumber = number;
        previousTime = time;
        times.push_back(time);
        ++check.lines;
    }

    // Every line's time, in order.
    std::vector<double> times;

private:
    ChannelLogCheck &check;
    bool numbered = false; // a new folder numbers from 1 again
    bool timed = false;
    qint64 previousNumber = 0;
    double previousTime = 0;
};

void checkFile(const QString &path, const QString &channelName, bool killed, LineSequence &sequence,
               ChannelLogCheck &check)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        check.problems << QStringLiteral("%1 cannot be read").arg(path);
        return;
    }
    const QByteArray content = file.readAll();
    if (content.isEmpty())
        return; // a file that was never started
    if (!content.endsWith("\r\n") && !killed)
        check.problems << QStringLiteral("%1: the last line is torn").arg(path);
    QList<QByteArray> lines = content.split('\n');
    lines.removeLast(); // after the final line end, or a line a kill cut short
    if (lines.size() < DataLogHeader::LineCount || lines[0] != channelName.toUtf8() + '\r') {
        check.problems << QStringLiteral("%1: no header").arg(path);
        return;
    }
    for (qsizetype i = DataLogHeader::LineCount; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (!line.endsWith('\r')) {
            check.problems << QStringLiteral("%1:%2: line without CR LF").arg(path).arg(i + 1);
            continue;
        }
        line.chop(1);
        sequence.take(QStringLiteral("%1:%2").arg(path).arg(i + 1), line);
    }
}

} // namespace

// Before each kill, lines up to a second before it (and a poll interval or two).
void checkKills(const std::vector<double> &times, const QList<double> &kills, ChannelLogCheck &check)
{
    constexpr double MostLostDays = 1.05 / 86400;
    for (const double kill : kills) {
        const auto after = std::upper_bound(times.begin(), times.end(), kill);
        const double lastBefore = after == times.begin() ? 0 : *(after - 1);
        if (lastBefore < kill - MostLostDays)
            check.problems << QStringLiteral("a kill at %1 took %2 s of values")
                                  .arg(kill, 0, 'f', 8)
                                  .arg((kill - lastBefore) * 86400, 0, 'f', 2);
    }
}

ChannelLogCheck checkChannelLogs(const QString &directory, const QString &channelName, const QList<double> &kills)
{
    ChannelLogCheck check;
    LineSequence sequence(check);
    for (int folder = 1; QFileInfo::exists(dataLogFolderPath(directory, channelName, folder)); ++folder) {
        sequence.startFolder();
        // Files are numbered from 0 (a folder entered before its first file was due) upwards.
        for (int number = 0; number < 100000; ++number) {
            const QString path = dataLogFilePath(directory, channelName, folder, number);
            if (!QFileInfo::exists(path)) {
                if (number == 0)
                    continue;
                break;
            }
            ++check.files;
            checkFile(path, channelName, !kills.isEmpty(), sequence, check);
        }
    }
    checkKills(sequence.times, kills, check);
    if (check.lines == 0)
        check.problems << QStringLiteral("%1: no data logged").arg(channelName);
    return check;
}
