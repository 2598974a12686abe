#include "TestPeers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>

namespace {

constexpr int kStartTimeoutMs = 10000;
constexpr int kStopTimeoutMs = 3000;

QString LibmodbusSlaveProgram() { return QStringLiteral(KESTROVA_PEERS_BIN_DIR "/kestrova-test-slave"); }
QString PymodbusSlaveScript() { return QStringLiteral(KESTROVA_PEERS_DIR "/pymodbus_slave.py"); }
// pymodbus is installed for the system interpreter; another python3 on PATH may lack it.
QString SystemPython() { return QStringLiteral("/usr/bin/python3"); }

QString FramerName(TPeerFramer framer)
{
    switch (framer) {
    case TPeerFramer::Rtu: return QStringLiteral("rtu");
    case TPeerFramer::Ascii: return QStringLiteral("ascii");
    case TPeerFramer::Socket: return QStringLiteral("socket");
    }
    return {};
}

QStringList CommonArguments(const TPeerOptions &options)
{
    QStringList arguments{QStringLiteral("--slave"), QString::number(options.slaveId)};
    if (options.silent) arguments << QStringLiteral("--silent");
    if (options.log) arguments << QStringLiteral("--log");
    if (options.delayMs > 0) arguments << QStringLiteral("--delay") << QString::number(options.delayMs);
    return arguments;
}

void EndProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(kStopTimeoutMs)) {
        process.kill();
        process.waitForFinished(kStopTimeoutMs);
    }
}

} // namespace

// A short folder: the links become port names, which conf.ini limits in length.
TPtyPair::TPtyPair() : folder(QDir::tempPath() + QStringLiteral("/kpty-XXXXXX"))
{
    if (!folder.isValid()) {
        error = QStringLiteral("no temporary folder for the pseudo-terminal links");
        return;
    }
    linkA = folder.filePath(QStringLiteral("ttyA"));
    linkB = folder.filePath(QStringLiteral("ttyB"));
    socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + linkA,
                                          QStringLiteral("pty,raw,echo=0,link=") + linkB});
    if (!socat.waitForStarted(kStartTimeoutMs)) {
        error = QStringLiteral("socat did not start: ") + socat.errorString();
        return;
    }
    QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired() && socat.state() == QProcess::Running) {
        if (QFileInfo::exists(linkA) && QFileInfo::exists(linkB)) {
            ready = true;
            return;
        }
        QThread::msleep(20);
    }
    error = QStringLiteral("socat made no pseudo-terminal links");
}

TPtyPair::~TPtyPair() { EndProcess(socat); }

TModbusPeer::TModbusPeer(QString program, QStringList arguments, int tcpPort)
    : program(std::move(program)), arguments(std::move(arguments)), tcpPort(tcpPort)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

TModbusPeer::~TModbusPeer() { EndProcess(process); }

int TModbusPeer::FreeTcpPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

std::unique_ptr<TModbusPeer> TModbusPeer::startLibmodbusTcp(const TPeerOptions &options)
{
    const int port = FreeTcpPort();
    std::unique_ptr<TModbusPeer> peer(new TModbusPeer(
        LibmodbusSlaveProgram(), QStringList{QStringLiteral("--tcp"), QString::number(port)} + CommonArguments(options),
        port));
    peer->startProcess();
    return peer;
}

std::unique_ptr<TModbusPeer> TModbusPeer::startLibmodbusRtu(const QString &device, const TPeerOptions &options,
                                                             int baud)
{
    std::unique_ptr<TModbusPeer> peer(new TModbusPeer(
        LibmodbusSlaveProgram(),
        QStringList{QStringLiteral("--rtu"), device, QStringLiteral("--baud"), QString::number(baud)} +
            CommonArguments(options),
        0));
    peer->startProcess();
    return peer;
}

std::unique_ptr<TModbusPeer> TModbusPeer::startPymodbusTcp(TPeerFramer framer, const TPeerOptions &options)
{
    const int port = FreeTcpPort();
    std::unique_ptr<TModbusPeer> peer(new TModbusPeer(
        SystemPython(),
        QStringList{PymodbusSlaveScript(), QStringLiteral("--framer"), FramerName(framer), QStringLiteral("--tcp"),
                    QString::number(port)} +
            CommonArguments(options),
        port));
    peer->startProcess();
    return peer;
}

std::unique_ptr<TModbusPeer> TModbusPeer::startPymodbusSerial(TPeerFramer framer, const QString &device,
                                                               const TPeerOptions &options, int baud)
{
    std::unique_ptr<TModbusPeer> peer(new TModbusPeer(
        SystemPython(),
        QStringList{PymodbusSlaveScript(), QStringLiteral("--framer"), FramerName(framer), QStringLiteral("--serial"),
                    device, QStringLiteral("--baud"), QString::number(baud)} +
            CommonArguments(options),
        0));
    peer->startProcess();
    return peer;
}

bool TModbusPeer::startProcess()
{
    ready = false;
    error.clear();
    logLines.clear();
    partialLine.clear();
    process.start(program, arguments);
    if (!process.waitForStarted(kStartTimeoutMs)) {
        error = program + QStringLiteral(" did not start: ") + process.errorString();
        return false;
    }
    QDeadlineTimer deadline(kStartTimeoutMs);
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
    EndProcess(process);
    return false;
}

void TModbusPeer::stop()
{
    collectOutput();
    EndProcess(process);
    ready = false;
}

bool TModbusPeer::restart()
{
    stop();
    // The port was just released; a moment may pass before it can be bound again.
    QDeadlineTimer deadline(kStartTimeoutMs);
    while (!startProcess()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(100);
    }
    return true;
}

void TModbusPeer::collectOutput()
{
    if (process.state() == QProcess::Running) process.waitForReadyRead(0);
    partialLine += process.readAllStandardOutput();
    qsizetype end;
    while ((end = partialLine.indexOf('\n')) >= 0) {
        const QByteArray line = partialLine.left(end).trimmed();
        partialLine.remove(0, end + 1);
        if (line.startsWith("fc=")) logLines << QString::fromLatin1(line);
    }
}

QStringList TModbusPeer::requestLog()
{
    collectOutput();
    return logLines;
}

bool TModbusPeer::waitForRequests(int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        collectOutput();
        if (logLines.size() >= count) return true;
        if (deadline.hasExpired() || process.state() != QProcess::Running) return false;
        process.waitForReadyRead(50);
    }
}
