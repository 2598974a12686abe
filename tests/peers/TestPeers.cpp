#include "tests/peers/TestPeers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int StartTimeoutMs = 10000;
constexpr int StopTimeoutMs = 3000;

QString libmodbusSlaveProgram() { return QStringLiteral(KESTROVA_PEERS_BIN_DIR "/kestrova-test-slave"); }
QString pymodbusSlaveScript() { return QStringLiteral(KESTROVA_PEERS_DIR "/pymodbus_slave.py"); }
// pymodbus is installed for the system interpreter; another python3 on PATH may lack it.
QString systemPython() { return QStringLiteral("/usr/bin/python3"); }

QString framerName(PeerFramer framer)
{
    switch (framer) {
    case PeerFramer::Rtu: return QStringLiteral("rtu");
    case PeerFramer::Ascii: return QStringLiteral("ascii");
    case PeerFramer::Socket: return QStringLiteral("socket");
    }
    return {};
}

QStringList commonArguments(const PeerOptions &options)
{
    QStringList arguments{QStringLiteral("--slave"), QString::number(options.slaveId)};
    if (options.silent) arguments << QStringLiteral("--silent");
    if (options.log) arguments << QStringLiteral("--log");
    if (options.delayMs > 0) arguments << QStringLiteral("--delay") << QString::number(options.delayMs);
    if (options.countReads) arguments << QStringLiteral("--count-reads");
    if (options.lineBaud > 0)
        arguments << QStringLiteral("--line-baud") << QString::number(options.lineBaud) << QStringLiteral("--turnaround")
                  << QString::number(options.turnaroundMs);
    return arguments;
}

void endProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(StopTimeoutMs)) {
        process.kill();
        process.waitForFinished(StopTimeoutMs);
    }
}

} // namespace

void endWithTestProgram(QProcess &process)
{
    const pid_t testProgram = getpid();
    process.setChildProcessModifier([testProgram] {
        // Between fork and exec: only async-signal-safe calls. A test program that
        // ended before the signal was asked for is noticed by the parent changing.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != testProgram)
            _exit(127);
    });
}

// A short folder: the links become port names, which conf.ini limits in length.
PtyPair::PtyPair() : folder(QDir::tempPath() + QStringLiteral("/kpty-XXXXXX"))
{
    if (!folder.isValid()) {
        error = QStringLiteral("no temporary folder for the pseudo-terminal links");
        return;
    }
    linkA = folder.filePath(QStringLiteral("ttyA"));
    linkB = folder.filePath(QStringLiteral("ttyB"));
    socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithTestProgram(socat);
    startSocat();
}

bool PtyPair::startSocat()
{
    ready = false;
    error.clear();
    socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + linkA,
                                          QStringLiteral("pty,raw,echo=0,link=") + linkB});
    if (!socat.waitForStarted(StartTimeoutMs)) {
        error = QStringLiteral("socat did not start: ") + socat.errorString();
        return false;
    }
    QDeadlineTimer deadline(StartTimeoutMs);
    while (!deadline.hasExpired() && socat.state() == QProcess::Running) {
        if (QFileInfo::exists(linkA) && QFileInfo::exists(linkB)) {
            ready = true;
            return true;
        }
        QThread::msleep(20);
    }
    error = QStringLiteral("socat made no pseudo-terminal links");
    return false;
}

void PtyPair::stop()
{
    endProcess(socat);
    ready = false;
    // socat removes its links when it ends; a killed one leaves them dangling.
    QFile::remove(linkA);
    QFile::remove(linkB);
}

bool PtyPair::restart()
{
    stop();
    return startSocat();
}

PtyPair::~PtyPair() { endProcess(socat); }

ModbusPeer::ModbusPeer(QString program, QStringList arguments, int tcpPort)
    : program(std::move(program)), arguments(std::move(arguments)), tcpPort(tcpPort)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithTestProgram(process);
}

ModbusPeer::~ModbusPeer() { endProcess(process); }

int ModbusPeer::freeTcpPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

std::unique_ptr<ModbusPeer> ModbusPeer::startLibmodbusTcp(const PeerOptions &options)
{
    const int port = freeTcpPort();
    std::unique_ptr<ModbusPeer> peer(new ModbusPeer(
        libmodbusSlaveProgram(), QStringList{QStringLiteral("--tcp"), QString::number(port)} + commonArguments(options),
        port));
    peer->startProcess();
    return peer;
}

std::unique_ptr<ModbusPeer> ModbusPeer::startLibmodbusRtu(const QString &device, const PeerOptions &options,
                                                             int baud)
{
    std::unique_ptr<ModbusPeer> peer(new ModbusPeer(
        libmodbusSlaveProgram(),
        QStringList{QStringLiteral("--rtu"), device, QStringLiteral("--baud"), QString::number(baud)} +
            commonArguments(options),
        0));
    peer->startProcess();
    return peer;
}

std::unique_ptr<ModbusPeer> ModbusPeer::startPymodbusTcp(PeerFramer framer, const PeerOptions &options)
{
    const int port = freeTcpPort();
    std::unique_ptr<ModbusPeer> peer(new ModbusPeer(
        systemPython(),
        QStringList{pymodbusSlaveScript(), QStringLiteral("--framer"), framerName(framer), QStringLiteral("--tcp"),
                    QString::number(port)} +
            commonArguments(options),
        port));
    peer->startProcess();
    return peer;
}

std::unique_ptr<ModbusPeer> ModbusPeer::startPymodbusSerial(PeerFramer framer, const QString &device,
                                                               const PeerOptions &options, int baud)
{
    std::unique_ptr<ModbusPeer> peer(new ModbusPeer(
        systemPython(),
        QStringList{pymodbusSlaveScript(), QStringLiteral("--framer"), framerName(framer), QStringLiteral("--serial"),
                    device, QStringLiteral("--baud"), QString::number(baud)} +
            commonArguments(options),
        0));
    peer->startProcess();
    return peer;
}

bool ModbusPeer::startProcess()
{
    ready = false;
    error.clear();
    logLines.clear();
    partialLine.clear();
    process.start(program, arguments);
    if (!process.waitForStarted(StartTimeoutMs)) {
        error = program + QStringLiteral(" did not start: ") + process.errorString();
        return false;
    }
    QDeadlineTimer deadline(StartTimeoutMs);
    while (!deadline.hasExpired()) {
        if (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line == "READY") {
                ready = true;
                return true;
            }
            continue;
        }
        if (process.state() != QProcess::Running) break;
        process.waitForReadyRead(100);
    }
    error = program + QStringLiteral(" ") + arguments.join(QLatin1Char(' ')) +
            (process.state() == QProcess::Running ? QStringLiteral(": no READY within 10 s")
                                                  : QStringLiteral(": ended before it was ready"));
    endProcess(process);
    return false;
}

void ModbusPeer::stop()
{
    collectOutput();
    endProcess(process);
    ready = false;
}

bool ModbusPeer::restart()
{
    stop();
    // The port was just released; a moment may pass before it can be bound again.
    QDeadlineTimer deadline(StartTimeoutMs);
    while (!startProcess()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(100);
    }
    return true;
}

void ModbusPeer::collectOutput()
{
    if (process.state() == QProcess::Running) process.waitForReadyRead(0);
    partialLine += process.readAllStandardOutput();
    qsizetype end;
    while ((end = partialLine.indexOf('\n')) >= 0) {
        const QByteArray line = partialLine.left(end).trimmed();
        partialLine.remove(0, end + 1);
        if (line.startsWith("fc=")) logLines << QString::fromLatin1(line);
        else if (line.startsWith("stored ")) storedLines << QString::fromLatin1(line);
    }
}

QStringList ModbusPeer::requestLog()
{
    collectOutput();
    return logLines;
}

QStringList ModbusPeer::storedLog()
{
    collectOutput();
    return storedLines;
}

bool ModbusPeer::waitForRequests(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        collectOutput();
        if (logLines.size() >= count) return true;
        if (deadline.hasExpired() || process.state() != QProcess::Running) return false;
        process.waitForReadyRead(50);
    }
}
