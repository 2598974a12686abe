/*
 * Runs the built logger and desktop programs as child processes and judges them from outside, by
 * exit code, standard error, log files, lock file and service manager messages. BaseFolder writes
 * the configuration and reads the logs back, Program starts a child on that folder and ends it,
 * and NotifySocket receives what the child reports. A test stores its configuration first, then
 * starts the program and waits with a time limit for lines or messages. KESTROVA_HOME is set in
 * the test process too, so the path helpers used here and the child work on the same folder.
 */
#include "config/ChannelFile.h"
#include "config/KestrovaPaths.h"
#include "config/ValueFile.h"
#include "config/datalog/DataLogFormat.h"
#include "config/datalog/DataLogNames.h"
#include "config/datalog/DataLogReader.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString LoggerProgram = QStringLiteral(KESTROVA_BINARY_DIR "/tools/kestrova-logger/kestrova-logger");
const QString DesktopProgram = QStringLiteral(KESTROVA_BINARY_DIR "/src/app/kestrova");

// A base folder of the test's own, with the channels the test stores in it.
class BaseFolder {
public:
    // The variable belongs to the whole process, so there must be one BaseFolder at a time, and it
    // has to exist before KestrovaPaths is asked for a file.
    BaseFolder()
    {
        qputenv("KESTROVA_HOME", home.path().toLocal8Bit());
        // The path is only put together here, the folder is not made: checkListsWhatWouldNotLoad
        // relies on it being absent.
        logDir = QDir(home.path()).filePath("logs");
    }
    ~BaseFolder() { qunsetenv("KESTROVA_HOME"); }

    QString path() const { return home.path(); }
    QString logs() const { return logDir; }

    // A Modbus TCP channel on the node reading holding register `offset` every intervalMs.
    ChannelFileFields channel(const QString &name, const QString &node, int offset = PeerRegisterMap::HoldingFlow,
                              int intervalMs = 100) const
    {
        ChannelFileFields fields;
        fields.channelName = name;
        fields.groupName = QStringLiteral("Plant");
        // Milliseconds become seconds with three decimals and the decimal sign of the locale: 100
        // gives "0.100" or "0,100".
        fields.readInterval = QString::number(intervalMs / 1000.0, 'f', 3).replace('.', QLocale().decimalPoint());
        fields.responseTime = QStringLiteral("20");
        fields.timeOut = QStringLiteral("500");
        fields.commType = 2;
        fields.comPort = node;
        fields.slaveId = QStringLiteral("1");
        fields.function = 1;
        fields.offset = QString::number(offset);
        fields.directory = logDir;
        fields.decimalsIndex = 1;
        fields.newFileInterval = QStringLiteral("60");
        fields.newFolderInterval = QStringLiteral("24");
        // Appears as the second header line of the channel's log files.
        fields.titleName = QStringLiteral("Level");
        return fields;
    }
    void store(const ChannelFileFields &fields) const
    {
        QVERIFY(saveChannelFile(*KestrovaPaths::channelFilePath(fields.channelName), fields));
    }
    void writeConf(const QStringList &lines) const
    {
        QFile conf(KestrovaPaths::confFile());
        QVERIFY(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        conf.write((lines.join("\r\n") + "\r\n").toLocal8Bit());
    }
    // conf.ini for Modbus TCP nodes, each with its channels.
    void writeNodes(const QList<QPair<QString, QStringList>> &nodes) const
    {
        // The DEVICES line comes first and grows with each node. Nodes a and b with channels X and
        // Y give "DEVICES=a;b;", "Seta=2;0;", "a=X;", "Setb=2;0;" and "b=Y;".
        QStringList lines{"DEVICES="};
        for (const auto &[node, names] : nodes) {
            lines[0] += node + ';';
            lines << "Set" + node + "=2;0;" << node + '=' + names.join(';') + ';';
        }
        writeConf(lines);
    }
    // The data log lines of the channel's first folder, file by file.
    QList<DataLogPoints> dataLogs(const QString &name) const
    {
        // Read from disk at every call, so two calls can differ while a program is logging. The
        // tests use the first entry as the oldest file and the last as the newest.
        QList<DataLogPoints> files;
        for (const QString &file : dataLogFilesOf(logDir, name, 1))
            files << readDataLogFile(file, systemDecimalPoint().at(0));
        return files;
    }

private:
    QTemporaryDir home;
    QString logDir;
};

QProcessEnvironment programEnvironment(const QString &base, const QString &settings)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KESTROVA_HOME", base);
    // Settings and lock folder belong to one Program object. Two programs on the same base folder
    // therefore share nothing but that folder, and a refusal of the second must come from there.
    env.insert("XDG_CONFIG_HOME", settings);
    env.insert("KESTROVA_LOCK_DIR", settings);
    // Lets the desktop program run where there is no display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("KESTROVA_NONINTERACTIVE", "1");
    // If the tests themselves run under a service manager, its variables must not reach the child.
    // The watchdog test adds its own through the extra environment.
    env.remove("NOTIFY_SOCKET");
    env.remove("WATCHDOG_USEC");
    env.remove("WATCHDOG_PID");
    return env;
}

// A program started on a base folder; killed with the object if still running.
class Program {
public:
    Program(const QString &path, const QString &base, const QStringList &arguments = {},
            const QProcessEnvironment &extra = {})
    {
        // The entries of extra are put in last, so they win over the ones set for every program.
        QProcessEnvironment env = programEnvironment(base, settings.path());
        for (const QString &key : extra.keys())
            env.insert(key, extra.value(key));
        process.setProcessEnvironment(env);
        endWithTestProgram(process);
        process.start(path, arguments);
        // The result is not looked at: a program that did not start shows later, as a missing
        // message or a state other than running.
        process.waitForStarted(10000);
    }
    ~Program()
    {
        // The child has to be gone before the members are destroyed, since its settings folder is
        // removed with them. Waiting after the kill also keeps QProcess from being destroyed while
        // its process runs.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QProcess process;

    // Standard error as read so far.
    QString errors()
    {
        // Reading empties the buffer of QProcess, so the text is gathered here. A search therefore
        // covers everything since the start, even what an earlier call has read.
        collected += QString::fromLocal8Bit(process.readAllStandardError());
        return collected;
    }
    bool waitForError(const QString &text, int timeoutMs = 15000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        // Ends early when the program has ended, as no more text will come. qWait keeps the event
        // loop running, which QProcess needs to take in the output.
        while (!errors().contains(text) && !deadline.hasExpired() && process.state() == QProcess::Running)
            QTest::qWait(50);
        // Read once more, for text that arrived between the last look and the end of the loop.
        return errors().contains(text);
    }
    // Only to the program itself: a pid of 0 would signal the whole process group.
    bool signal(int number)
    {
        const qint64 pid = process.processId();
        return pid > 0 && ::kill(pid_t(pid), number) == 0;
    }
    // Sends SIGTERM and waits for the end; the exit code, -1 when it did not end.
    int terminate()
    {
        signal(SIGTERM);
        if (!process.waitForFinished(20000))
            return -1;
        errors();
        // An end by a signal counts as -1 too, so 0 means that the program handled SIGTERM and
        // left by itself.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

private:
    // One folder for each program, handed to it as settings and lock folder.
    QTemporaryDir settings;
    QString collected;
};

// The datagram socket a service manager reads the service's news from.
class NotifySocket {
public:
    NotifySocket()
    {
        path = QDir(folder.path()).filePath("notify").toLocal8Bit();
        // Non-blocking, so that collect can keep its own time limit while the event loop runs, and
        // closed on exec, so that the started programs do not inherit it.
        fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // Zeroed first, which leaves the copied path terminated by a zero byte.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        // Binding creates the socket file. It must be there before a program starts, or the first
        // messages would have no receiver.
        bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    }
    ~NotifySocket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool isBound() const { return bound; }
    QString socketPath() const { return QString::fromLocal8Bit(path); }
    // The datagrams that arrived within ms, each one as sent; with `until`,
    // no longer than until that one came.
    QList<QByteArray> collect(int ms, const QByteArray &until = QByteArray())
    {
        // Messages are taken off the socket, so a second call returns the later ones. The watchdog
        // test uses this to throw away old ones.
        QList<QByteArray> got;
        const QDeadlineTimer deadline(ms);
        // The text to wait for must equal a whole datagram; a message that merely contains it does
        // not end the wait.
        while (!deadline.hasExpired() && (until.isEmpty() || !got.contains(until))) {
            char buffer[512];
            // One call takes one datagram and returns -1 at once when none is waiting.
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n > 0)
                got << QByteArray(buffer, int(n));
            else
                QTest::qWait(10);
        }
        return got;
    }

private:
    QTemporaryDir folder;
    QByteArray path;
    int fd = -1;
    bool bound = false;
};

// Counts the lines of all the channel's files together, because a restarted channel goes on in a
// new file. To wait for new lines after a restart, add them to the number there already: with 7
// old lines, 12 means five more.
bool waitForLines(const BaseFolder &base, const QString &name, int count, int timeoutMs = 15000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        int lines = 0;
        for (const DataLogPoints &file : base.dataLogs(name))
            lines += file.count();
        if (lines >= count)
            return true;
        QTest::qWait(100);
    }
    return false;
}

} // namespace

// Each test makes its own base folder, peers and programs, so none depends on what another one
// left behind.
class TestLogger : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void logsAsTheDesktopProgramDoes();
    void continuesWhatTheDesktopProgramLogged();
    void checkListsWhatWouldNotLoad_data();
    void checkListsWhatWouldNotLoad();
    void hangupAppliesTheChangedConfiguration();
    void secondWriterOfOneBaseFolderIsRefused_data();
    void secondWriterOfOneBaseFolderIsRefused();
    void watchdogOnlyWhileEveryWorkerComesRound_data();
    void watchdogOnlyWhileEveryWorkerComesRound();
};

// Fails once with the path when the logger has not been built, instead of in every test with a
// timeout.
void TestLogger::initTestCase()
{
    QVERIFY2(QFileInfo::exists(LoggerProgram), qPrintable(LoggerProgram));
}

// One channel has a peer that answers, the other a port without a listener. The logger must log
// the first and report the second, and the log file is then checked byte by byte.
void TestLogger::logsAsTheDesktopProgramDoes()
{
    auto peer = ModbusPeer::startLibmodbusTcp();
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    BaseFolder base;
    const QString node = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    base.store(base.channel("Flow", node));
    // A node nobody listens on.
    const QString nowhere = QStringLiteral("127.0.0.1:%1").arg(ModbusPeer::freeTcpPort());
    base.store(base.channel("Far", nowhere));
    base.writeNodes({{node, {"Flow"}}, {nowhere, {"Far"}}});

    Program logger(LoggerProgram, base.path());
    // The number in angle brackets is the syslog level the journal reads from standard error: 6
    // for information, 3 for an error.
    QVERIFY2(logger.waitForError("<6>Logging 2 channels on 2 ports"), qPrintable(logger.errors()));
    QVERIFY(waitForLines(base, "Flow", 5));
    // The status bar's texts, with the level the journal shows.
    QVERIFY2(logger.errors().contains("<3>" + nowhere + " : NO CONNECTION\n"), qPrintable(logger.errors()));
    QTest::qWait(300); // lines that wait in memory when the stop comes
    QCOMPARE(logger.terminate(), 0);
    QVERIFY2(logger.errors().contains("<6>Stopped."), qPrintable(logger.errors()));

    const QString file = dataLogFilePath(base.logs(), "Flow", 1, 1);
    QFile log(file);
    QVERIFY(log.open(QIODevice::ReadOnly));
    // Splitting at LF leaves the CR on every line and, when the file ends with a line end, an
    // empty last element. The checks below use both.
    const QList<QByteArray> lines = log.readAll().split('\n');
    // The header, then "number;time;value" lines, every one ending with CR LF.
    QCOMPARE(lines.value(0), QByteArray("Flow\r"));
    QCOMPARE(lines.value(1), QByteArray("Level\r"));
    QCOMPARE(lines.value(2), QByteArray("1\r"));
    QCOMPARE(lines.last(), QByteArray());
    // One decimal place divides the register by ten, so a raw 235 is logged as 23.5, with the
    // decimal sign of the system.
    const QByteArray value = "23" + systemDecimalPoint().toLatin1() + "5";
    // Taken after the program has ended, so no logged time may lie beyond it.
    const double stoppedAt = localNowDays();
    double previous = 0;
    // Skips the three header lines and the empty last element.
    for (int i = 3; i < lines.size() - 1; ++i) {
        const QList<QByteArray> fields = lines[i].chopped(1).split(';');
        QCOMPARE(fields.size(), 3);
        // The running number starts at 0 and has no gaps: the line at index 3 carries 0, the one
        // at index 4 carries 1.
        QCOMPARE(fields[0].toInt(), i - 3);
        const QByteArray time = fields[1];
        QCOMPARE(time.size(), 16); // "00000.0000000000"
        const double days = QString::fromLatin1(time).replace(systemDecimalPoint(), ".").toDouble();
        QVERIFY(days > previous && days <= stoppedAt);
        previous = days;
        QCOMPARE(fields[2], value);
    }
    // The stop wrote out what was still pending: the last line is from its last poll.
    QVERIFY((stoppedAt - previous) * 86400.0 < 3.0);
    // Three header lines and the empty last element are not data, hence the 4.
    QVERIFY(lines.size() - 4 >= 5);
}

void TestLogger::continuesWhatTheDesktopProgramLogged()
{
    auto peer = ModbusPeer::startLibmodbusTcp();
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    BaseFolder base;
    const QString node = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    base.store(base.channel("Flow", node));
    base.writeNodes({{node, {"Flow"}}});

    {
        // The block ends the desktop program before the logger starts; two writers on one base
        // folder would end in a refusal.
        Program desktop(DesktopProgram, base.path());
        QVERIFY(waitForLines(base, "Flow", 5));
        QCOMPARE(desktop.terminate(), 0);
    }
    const auto contents = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Snapshots of everything the logger must leave as it is: conf.ini, the channel file and the
    // first log.
    const QByteArray conf = contents(KestrovaPaths::confFile());
    const QByteArray channelFile = contents(*KestrovaPaths::channelFilePath("Flow"));
    const QByteArray desktopLog = contents(dataLogFilePath(base.logs(), "Flow", 1, 1));
    // Numbers start at 0, so the count is also the next number: after 7 lines numbered 0 to 6 the
    // logger must begin with "7;".
    const int desktopLines = base.dataLogs("Flow").first().count();

    Program logger(LoggerProgram, base.path());
    QVERIFY(waitForLines(base, "Flow", desktopLines + 5));
    QCOMPARE(logger.terminate(), 0);

    // The logger went on as a second start of the desktop program would: the next
    // file, the same header, the running number after the lines before.
    QCOMPARE(contents(dataLogFilePath(base.logs(), "Flow", 1, 1)), desktopLog);
    // File 2 of the same folder, while file 1 must equal its snapshot.
    const QByteArray next = contents(dataLogFilePath(base.logs(), "Flow", 1, 2));
    const QByteArray header = "Flow\r\nLevel\r\n1\r\n";
    QVERIFY(desktopLog.startsWith(header));
    QVERIFY(next.startsWith(header));
    QVERIFY2(next.mid(header.size()).startsWith(QByteArray::number(desktopLines) + ';'), next.constData());
    QCOMPARE(contents(KestrovaPaths::confFile()), conf);
    QCOMPARE(contents(*KestrovaPaths::channelFilePath("Flow")), channelFile);
}

void TestLogger::checkListsWhatWouldNotLoad_data()
{
    QTest::addColumn<QString>("key");   // a key of the channel "Bad"; empty: only good channels
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("problems"); // texts each line holds, in order
    QTest::newRow("good") << QString() << QString() << QStringList{};
    QTest::newRow("slave id 0") << "SlaveId" << "0" << QStringList{"The channel Bad was not loaded"};
    QTest::newRow("no folder") << "Directory" << "" << QStringList{"The channel Bad was not loaded: its channel file names no logging Directory."};
    // Both texts must be in the one line that is printed, so the message has to name the channel
    // and the key.
    QTest::newRow("bad colour") << "PointColor" << "clNoSuchColour" << QStringList{"The channel Bad was not loaded", "PointColor"};
}

void TestLogger::checkListsWhatWouldNotLoad()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QStringList, problems);
    auto peer = ModbusPeer::startLibmodbusTcp({.log = true});
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    BaseFolder base;
    const QString node = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    base.store(base.channel("Good", node));
    base.store(base.channel("Bad", node));
    // A single key is changed in a file that is otherwise valid, so the problem reported can come
    // from nothing else.
    if (!key.isEmpty())
        QVERIFY(ValueFile::writeKey(*KestrovaPaths::channelFilePath("Bad"), key, value));
    // "Gone" has no channel file: the start-up would drop it from the list, the check leaves it.
    base.writeConf({"DEVICES=" + node + ";", "Set" + node + "=2;0;", node + "=Good;Bad;Gone;"});
    const QByteArray conf = [] {
        QFile file(KestrovaPaths::confFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    Program check(LoggerProgram, base.path(), {"--check"});
    QVERIFY(check.process.waitForFinished(20000));
    const QStringList lines = QString::fromLocal8Bit(check.process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The exit code tells a script whether there were problems. Gone is listed in every row, and
    // the good row still expects 0 and no output, so a missing channel file does not count as one.
    QCOMPARE(check.process.exitCode(), problems.isEmpty() ? 0 : 1);
    QCOMPARE(lines.size(), problems.isEmpty() ? 0 : 1);
    for (const QString &text : problems)
        QVERIFY2(lines.value(0).contains(text), qPrintable(lines.value(0)));

    // Nothing was opened, written or made.
    QVERIFY(!peer->waitForRequests(1, 500));
    QFile file(KestrovaPaths::confFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), conf);
    // The folder is named in the channel files but does not exist yet; a check that prepared
    // logging would have made it.
    QVERIFY(!QFileInfo::exists(base.logs()));
    QVERIFY(!QFileInfo::exists(QDir(base.path()).filePath("kestrova.lock")));
}

// One reload has to do four things at once: leave Keep alone, stop Gone, restart Edit and start
// New. The log files show afterwards whether each happened.
void TestLogger::hangupAppliesTheChangedConfiguration()
{
    auto peer = ModbusPeer::startLibmodbusTcp();
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    BaseFolder base;
    const QString node = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    for (const char *name : {"Keep", "Gone", "Edit"})
        base.store(base.channel(name, node));
    base.writeNodes({{node, {"Keep", "Gone", "Edit"}}});

    Program logger(LoggerProgram, base.path());
    QVERIFY(logger.waitForError("<6>Logging 3 channels"));
    QVERIFY(waitForLines(base, "Edit", 5));

    // Gone leaves the list, Edit reads another register, New comes.
    base.store(base.channel("Edit", node, 20));
    base.store(base.channel("New", node));
    base.writeNodes({{node, {"Keep", "Edit", "New"}}});
    // Sent once the channel files and conf.ini are complete, since the program reads them on the
    // signal.
    QVERIFY(logger.signal(SIGHUP));
    QVERIFY(logger.waitForError("started New; stopped Gone; restarted Edit."));
    // Counted right after the reload was reported and again at the end; equal counts show that
    // Gone wrote nothing in between.
    const int goneLines = [&] {
        int lines = 0;
        for (const DataLogPoints &file : base.dataLogs("Gone"))
            lines += file.count();
        return lines;
    }();
    QVERIFY(waitForLines(base, "New", 5));
    // Gives a channel that was wrongly left running time for several more polls at 100 ms.
    QTest::qWait(500);
    QCOMPARE(logger.terminate(), 0);

    // Keep polled on through the change: one file, numbered on, never two intervals apart.
    const QList<DataLogPoints> keep = base.dataLogs("Keep");
    QCOMPARE(keep.size(), 1);
    const DataLogPoints &points = keep.first();
    QVERIFY(points.count() > 15);
    for (int i = 1; i < points.count(); ++i) {
        // Times are in days, so the factor of 86400000 turns a difference into milliseconds. At an
        // interval of 100 ms, a gap of 200 would mean that a poll was left out.
        const double gapMs = (points.x[size_t(i)] - points.x[size_t(i - 1)]) * 86400000.0;
        QVERIFY2(gapMs > 0 && gapMs < 200, qPrintable(QStringLiteral("%1 ms before line %2").arg(gapMs).arg(i)));
    }
    // Gone stopped with what it held written out, and wrote nothing after.
    int goneNow = 0;
    for (const DataLogPoints &file : base.dataLogs("Gone"))
        goneNow += file.count();
    QCOMPARE(goneNow, goneLines);
    QVERIFY(goneLines >= 5);
    // Edit went on in a file of its own after the first, reading the other register.
    const QList<DataLogPoints> edit = base.dataLogs("Edit");
    // The restart begins a second file, so the old values and those of register 20 are not mixed
    // in one.
    QCOMPARE(edit.size(), 2);
    QCOMPARE(edit.first().y.front(), 23.5);
    QVERIFY(edit.last().count() > 0);
    QCOMPARE(edit.last().y.front(), (PeerRegisterMap::HoldingFillBase + 20) / 10.0);
    QVERIFY(!base.dataLogs("New").isEmpty());
}

// Each row names the program that holds the folder and the one that must be turned away.
void TestLogger::secondWriterOfOneBaseFolderIsRefused_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("logger, then logger") << LoggerProgram << LoggerProgram;
    QTest::newRow("logger, then the desktop program") << LoggerProgram << DesktopProgram;
    QTest::newRow("the desktop program, then logger") << DesktopProgram << LoggerProgram;
}

void TestLogger::secondWriterOfOneBaseFolderIsRefused()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    BaseFolder base;
    const QString lock = QDir(base.path()).filePath("kestrova.lock");

    Program holder(first, base.path());
    // The second program starts once the lock file is there; otherwise it could win the race and
    // be the holder.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lock), 15000);
    Program refused(second, base.path());
    QVERIFY(refused.process.waitForFinished(20000));
    QCOMPARE(refused.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(refused.process.exitCode(), 1);
    // The name in the message is the holder's program file, and the number its process id. The two
    // texts are put in by one call, so a percent sign in the path is not taken for a place marker.
    const QString text = QStringLiteral("The base folder %1 is in use by %2, process %3.")
                             .arg(QDir::toNativeSeparators(base.path()), QFileInfo(first).fileName())
                             .arg(holder.process.processId());
    QVERIFY2(refused.errors().contains(text), qPrintable(refused.errors()));
    QCOMPARE(holder.process.state(), QProcess::Running);

    // The lock of a holder that died is taken over.
    holder.process.kill();
    // A killed program cannot remove its lock file. Waiting also collects the ended process, as
    // its id stays in use until then.
    QVERIFY(holder.process.waitForFinished(10000));
    Program next(second, base.path());
    // A refused program ends with code 1, as seen above, so one that still runs after 3 s has
    // taken the lock over.
    QVERIFY(!next.process.waitForFinished(3000));
    QCOMPARE(next.process.state(), QProcess::Running);
}

void TestLogger::watchdogOnlyWhileEveryWorkerComesRound_data()
{
    QTest::addColumn<bool>("hang");
    QTest::newRow("slave answers") << false;
    // A serial line nobody answers on, and a channel that waits far longer than
    // the watchdog time for its answer: its worker sits inside one poll.
    QTest::newRow("worker hangs inside a poll") << true;
}

void TestLogger::watchdogOnlyWhileEveryWorkerComesRound()
{
    QFETCH(bool, hang);
    // Peer, line and folder are declared before the logger and so outlive it, whichever branch
    // sets them up.
    std::unique_ptr<ModbusPeer> peer;
    PtyPair line;
    BaseFolder base;
    if (hang) {
        QVERIFY2(line.isReady(), qPrintable(line.errorText()));
        ChannelFileFields fields = base.channel("Flow", line.endA());
        fields.commType = 0;
        // 20 and 30 s against a watchdog time of 2 s: the worker's first poll outlasts the whole
        // test.
        fields.responseTime = QStringLiteral("20000");
        fields.timeOut = QStringLiteral("30000");
        base.store(fields);
        base.writeConf({"DEVICES=" + line.endA() + ";", "Set" + line.endA() + "=0;19200;8;0;0;0;",
                        line.endA() + "=Flow;"});
    } else {
        peer = ModbusPeer::startLibmodbusTcp();
        QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
        const QString node = QStringLiteral("127.0.0.1:%1").arg(peer->port());
        base.store(base.channel("Flow", node));
        base.writeNodes({{node, {"Flow"}}});
    }
    // Must be bound before the logger starts, because READY=1 is expected as the very first
    // message.
    NotifySocket manager;
    QVERIFY(manager.isBound());
    QProcessEnvironment env;
    env.insert("NOTIFY_SOCKET", manager.socketPath());
    // In microseconds, as systemd passes it: 2 s.
    env.insert("WATCHDOG_USEC", "2000000");

    Program logger(LoggerProgram, base.path(), {}, env);
    // Returns as soon as READY=1 comes, so the 15 s are spent in full only when it does not.
    QList<QByteArray> news = manager.collect(15000, "READY=1");
    QVERIFY2(!news.isEmpty() && news.first() == "READY=1", qPrintable(news.join(' ')));
    if (hang) {
        // Once the worker is seen stuck, systemd hears nothing more.
        QVERIFY(logger.waitForError("<3>The worker of " + line.endA() + " has not come round within the watchdog time."));
        manager.collect(200); // what was sent before
        // Listens for 3 s, longer than the watchdog time, so a manager would by then have noticed
        // the silence.
        news = manager.collect(3000);
        QVERIFY2(!news.contains("WATCHDOG=1"), qPrintable(news.join(" ") + logger.errors()));
    } else {
        news = manager.collect(4000);
        // A sign of life at every half of the 2 s would make about four in 4 s; asking for three
        // leaves room for a slow machine.
        QVERIFY2(news.count("WATCHDOG=1") >= 3, qPrintable(news.join(' ')));
        QVERIFY(!logger.errors().contains("<3>"));
    }
    logger.signal(SIGTERM);
    // The news of stopping must come even while a worker hangs. The end itself is not awaited: the
    // destructor of Program kills what is still running.
    QVERIFY(manager.collect(5000, "STOPPING=1").contains("STOPPING=1"));
}

QTEST_MAIN(TestLogger)
#include "tst_logger.moc"
