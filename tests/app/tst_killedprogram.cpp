#include "acquisition/publish/PublishQueue.h"
#include "config/ChannelFile.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/ListKey.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <set>

namespace {

using Clock = std::chrono::steady_clock;

// What the slave served: which register, the count it answered, and when (ns of the
// steady clock, which the slave and this test share). takenByNs: when the slave got
// the program's next request, by which the program had handled this answer (a worker
// handles an answer before it sends anything else); 0 when none came.
struct Served {
    int address = 0;
    int value = 0;
    qint64 atNs = 0;
    qint64 takenByNs = 0;
};

struct CounterChannel {
    QString name;
    int address;
    QString readInterval;
};

const QList<CounterChannel> Counters = {{"Fast", 20, "0.02"}, {"Middle", 21, "0.3"}, {"Slow", 22, "1.5"}};
// Reads past the slave's table: every answer is refused and goes to the error log.
const CounterChannel Refused{"Refused", PeerRegisterMap::TableSize + 50, "0.2"};

constexpr int KillRounds = 5;
constexpr qint64 MostLostNs = 1'000'000'000; // what a kill may cost: the last second
constexpr int TimeOutMs = 300;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Waits, reading the slave's output meanwhile so that its pipe never fills.
void waitReading(ModbusPeer &peer, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        peer.requestLog();
        QThread::msleep(20);
    }
}

QList<Served> servedReads(ModbusPeer &peer)
{
    static const QRegularExpression read(QStringLiteral("^fc=3 addr=(\\d+) count=\\d+ served=(\\d+) at=(\\d+)$"));
    QList<Served> served;
    for (const QString &line : peer.requestLog()) {
        const QRegularExpressionMatch match = read.match(line);
        if (!match.hasMatch())
            continue;
        if (!served.isEmpty())
            served.last().takenByNs = match.captured(3).toLongLong();
        served.append({match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toLongLong(), 0});
    }
    return served;
}

// The reads the program must have kept: taken more than a second before the end of
// the run they fell into (on a busy machine an answer may wait a while to be taken).
// An answer whose next request came only after the time-out may have come too late
// to be taken, which a Modbus TCP port passes over in silence. kills are the ends of
// the runs, in order.
QList<Served> mustBeKept(const QList<Served> &served, const QList<qint64> &kills, int address)
{
    QList<Served> kept;
    for (const Served &read : served) {
        const auto end = std::lower_bound(kills.begin(), kills.end(), read.atNs);
        if (read.address == address && end != kills.end() && read.takenByNs != 0
            && read.takenByNs < *end - MostLostNs && read.takenByNs - read.atNs < qint64(TimeOutMs) * 1'000'000)
            kept.append(read);
    }
    return kept;
}

bool writeChannel(const CounterChannel &counter, const QString &portId, const QString &logFolder)
{
    ChannelFileFields channel;
    channel.channelName = counter.name;
    channel.groupName = "Plant";
    channel.readInterval = counter.readInterval;
    channel.responseTime = "5";
    channel.timeOut = QString::number(TimeOutMs);
    channel.commType = 2;
    channel.comPort = portId;
    channel.slaveId = "1";
    channel.function = 1; // holding registers
    channel.offset = QString::number(counter.address);
    channel.directory = logFolder;
    channel.newFileInterval = "60";
    channel.newFolderInterval = "24";
    channel.titleName = counter.name;
    return saveChannelFile(*KestrovaPaths::channelFilePath(counter.name), channel);
}

// One data line as the program writes it: number, time, value.
struct LoggedLine {
    int number = 0;
    int value = 0;
};

// The data lines of a channel's logs, file after file. Every line must read back but
// the last of a file, which a kill may have cut short (it has no line end then).
QList<LoggedLine> loggedLines(const QString &logFolder, const QString &name, QString &problem)
{
    static const QRegularExpression dataLine(QStringLiteral("^(\\d+);\\d{5}\\.\\d{10};(\\d+)$"));
    QList<LoggedLine> logged;
    for (int file = 1;; ++file) {
        QFile log(QDir(logFolder).filePath(QStringLiteral("%1_1/%1_%2.txt").arg(name).arg(file)));
        if (!log.open(QIODevice::ReadOnly))
            return logged;
        QList<QByteArray> lines = log.readAll().split('\n');
        lines.removeLast(); // empty after the last line end, or a line cut short
        if (lines.size() < 3 || lines[0] != name.toLatin1() + '\r')
            problem = log.fileName() + QStringLiteral(": no header");
        for (const QByteArray &line : lines.mid(3)) {
            const QRegularExpressionMatch match = dataLine.match(QString::fromLatin1(line.chopped(1)));
            if (!line.endsWith('\r') || !match.hasMatch())
                problem = log.fileName() + QStringLiteral(": unreadable line ") + QString::fromLatin1(line);
            else
                logged.append({match.captured(1).toInt(), match.captured(2).toInt()});
        }
    }
}

// The values the publish queue holds for each channel, in queue order.
std::map<QString, QList<int>> queuedValues(const QString &queueFolder)
{
    PublishQueue queue(queueFolder, int64_t(1) << 30);
    std::map<QString, QList<int>> values;
    if (!queue.open())
        return values;
    PublishRecord record;
    PublishQueue::Position end;
    while (queue.takeNext(record, end)) {
        const QString topic = QString::fromUtf8(record.topic);
        const QJsonObject payload = QJsonDocument::fromJson(record.payload).object();
        if (!topic.endsWith(QLatin1String("/error")) && payload.contains(QLatin1String("v")))
            values[topic.section(QLatin1Char('/'), -1)].append(payload.value(QLatin1String("v")).toInt());
    }
    return values;
}

// Polls of the channel that failed (an answer too late, say, on a busy machine): the
// lines of its error log. A value served to such a poll was never taken.
int failedPolls(const QString &logFolder, const QString &name)
{
    QFile log(QDir(logFolder).filePath(name + "_error.txt"));
    return log.open(QIODevice::ReadOnly) ? int(log.readAll().count('\n')) : 0;
}

// Cuts the error log's last line in half, as a kill in the middle of its write would
// leave it; returns the half kept.
QByteArray tearLastLine(const QString &path)
{
    QFile log(path);
    if (!log.open(QIODevice::ReadWrite))
        return {};
    const QByteArray content = log.readAll();
    if (content.count('\n') < 2)
        return {};
    const qsizetype lineStart = content.lastIndexOf('\n', content.size() - 2) + 1;
    const qsizetype cut = lineStart + (content.size() - lineStart) / 2;
    log.resize(cut);
    return content.mid(lineStart, cut - lineStart);
}

} // namespace

class TestKilledProgram : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyValueOlderThanASecondSurvivesKills();

private:
    bool startProgram(QProcess &kestrova);
    void checkDataLogs(const QList<Served> &served);
    void checkErrorLog(const QList<Served> &served);
    void checkQueue(const QList<Served> &served);

    std::unique_ptr<ModbusPeer> peer;
    QTemporaryDir home;
    QTemporaryDir lockDir;
    QTemporaryDir configDir;
    QTemporaryDir logDir;
    QString program = QStringLiteral(KESTROVA_BINARY_DIR "/src/app/kestrova");
    QList<qint64> runEnds;
    QByteArray tornErrorLine;
};

void TestKilledProgram::initTestCase()
{
    QVERIFY2(QFileInfo::exists(program), qPrintable(program));
    PeerOptions options;
    options.log = true;
    options.countReads = true;
    peer = ModbusPeer::startLibmodbusTcp(options);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    QVERIFY(home.isValid() && lockDir.isValid() && configDir.isValid() && logDir.isValid());
    qputenv("KESTROVA_HOME", home.path().toLocal8Bit());
    QVERIFY(QDir().mkpath(KestrovaPaths::channelsFolder()));

    const QString portId = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    QStringList names;
    for (const CounterChannel &channel : Counters + QList<CounterChannel>{Refused}) {
        QVERIFY(writeChannel(channel, portId, logDir.path()));
        names << channel.name;
    }
    const QString conf = KestrovaPaths::confFile();
    QVERIFY(writeListKey(conf, DevicesKey, {portId}));
    QVERIFY(writeListKey(conf, portChannelsKey(portId), names));
    QVERIFY(writeListKey(conf, setKey(portId), {"2", "0"}));

    // Publishing on, to a broker that is not there: every value waits in the queue.
    QVERIFY(QDir().mkpath(configDir.filePath("Orvi")));
    QFile store(configDir.filePath("Orvi/Kestrova.conf"));
    QVERIFY(store.open(QIODevice::WriteOnly));
    store.write("[Publish]\nEnabled=1\nHost=127.0.0.1\nPort=" + QByteArray::number(ModbusPeer::freeTcpPort())
                  + "\nQoS=1\n");
}

bool TestKilledProgram::startProgram(QProcess &kestrova)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("KESTROVA_HOME", home.path());
    environment.insert("KESTROVA_LOCK_DIR", lockDir.path());
    environment.insert("KESTROVA_NONINTERACTIVE", "1");
    environment.insert("XDG_CONFIG_HOME", configDir.path());
    environment.insert("LC_ALL", "C");
    kestrova.setProcessEnvironment(environment);
    kestrova.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    kestrova.start(program, {});
    return kestrova.waitForStarted(5000);
}

// The real program against a real slave, killed at random moments and started again
// each time, then ended as an operator would: what it read more than a second before
// each kill is in its data logs, its error log and its publish queue, once and in order.
void TestKilledProgram::everyValueOlderThanASecondSurvivesKills()
{
    const auto seed = std::random_device{}();
    qInfo("kill moments from seed %u", seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> runMs(400, 3500);

    for (int round = 0; round <= KillRounds; ++round) {
        QProcess kestrova;
        QVERIFY(startProgram(kestrova));
        waitReading(*peer, round == KillRounds ? 3000 : runMs(random));
        runEnds.append(nowNs());
        if (round == KillRounds)
            kestrova.terminate(); // the last run ends as an operator would end it
        else
            ::kill(pid_t(kestrova.processId()), SIGKILL);
        QVERIFY(kestrova.waitForFinished(15000));
        // Emulated once: a kill in the middle of an error line's write.
        if (round >= 2 && round < KillRounds && tornErrorLine.isEmpty())
            tornErrorLine = tearLastLine(QDir(logDir.path()).filePath(Refused.name + "_error.txt"));
    }
    QVERIFY2(!tornErrorLine.isEmpty(), "no error line to cut");

    const QList<Served> served = servedReads(*peer);
    checkDataLogs(served);
    checkErrorLog(served);
    checkQueue(served);
}

void TestKilledProgram::checkDataLogs(const QList<Served> &served)
{
    for (const CounterChannel &channel : Counters) {
        QString problem;
        const QList<LoggedLine> logged = loggedLines(logDir.path(), channel.name, problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        std::set<int> values;
        for (int i = 0; i < logged.size(); ++i) {
            values.insert(logged[i].value);
            if (i == 0)
                continue;
            QVERIFY2(logged[i].number > logged[i - 1].number, qPrintable(channel.name + QStringLiteral(": number %1 after %2").arg(logged[i].number).arg(logged[i - 1].number)));
            QVERIFY2(logged[i].value > logged[i - 1].value, qPrintable(channel.name + QStringLiteral(": value %1 after %2").arg(logged[i].value).arg(logged[i - 1].value)));
        }
        const QList<Served> kept = mustBeKept(served, runEnds, channel.address);
        QVERIFY2(kept.size() >= 2, qPrintable(channel.name + QStringLiteral(" was hardly read")));
        QStringList lost;
        for (const Served &read : kept) {
            if (!values.count(read.value))
                lost << QString::number(read.value);
        }
        QVERIFY2(lost.size() <= failedPolls(logDir.path(), channel.name),
                 qPrintable(channel.name + QStringLiteral(": values lost: ") + lost.join(' ')));
    }
}

void TestKilledProgram::checkErrorLog(const QList<Served> &served)
{
    static const QRegularExpression errorLine(
        QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3} .+\\r$"));
    QFile log(QDir(logDir.path()).filePath(Refused.name + "_error.txt"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = log.readAll().split('\n');
    lines.removeLast(); // empty after the last line end, or a line cut short
    int readable = 0;
    for (const QByteArray &line : std::as_const(lines)) {
        if (line == tornErrorLine + '\r') // left as it was; the next line started on its own
            continue;
        QVERIFY2(errorLine.match(QString::fromLatin1(line)).hasMatch(), line.constData());
        ++readable;
    }
    QVERIFY(lines.contains(tornErrorLine + '\r'));
    const qsizetype refusals = mustBeKept(served, runEnds, Refused.address).size();
    QVERIFY2(refusals >= 2, "the refused channel was hardly read");
    // The torn line's read is the one refusal the emulated kill took away.
    QVERIFY2(readable >= refusals - 1, qPrintable(QStringLiteral("%1 error lines for %2 refusals").arg(readable).arg(refusals)));
}

void TestKilledProgram::checkQueue(const QList<Served> &served)
{
    const std::map<QString, QList<int>> queued = queuedValues(QDir(home.path()).filePath("Publish"));
    for (const CounterChannel &channel : Counters) {
        const auto found = queued.find(channel.name);
        QVERIFY2(found != queued.end(), qPrintable(channel.name + QStringLiteral(": nothing queued")));
        const QList<int> &values = found->second;
        for (int i = 1; i < values.size(); ++i)
            QVERIFY2(values[i] > values[i - 1], qPrintable(channel.name + QStringLiteral(": queued %1 after %2").arg(values[i]).arg(values[i - 1])));
        const std::set<int> present(values.begin(), values.end());
        QStringList lost;
        for (const Served &read : mustBeKept(served, runEnds, channel.address)) {
            if (!present.count(read.value))
                lost << QString::number(read.value);
        }
        QVERIFY2(lost.size() <= failedPolls(logDir.path(), channel.name),
                 qPrintable(channel.name + QStringLiteral(": values not queued: ") + lost.join(' ')));
    }
}

QTEST_GUILESS_MAIN(TestKilledProgram)
#include "tst_killedprogram.moc"
