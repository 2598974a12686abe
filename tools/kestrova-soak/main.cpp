// kestrova-soak MINUTES [--kill]: the acquisition engine under a long load. Two local
// kestrova-sim nodes, ten channels at 10 ms on each (Modbus TCP), logging into
// a temporary folder with a new file every minute. Prints the process's
// resident memory, descriptors, threads and pending log lines once a minute,
// then stops, writes what is pending and checks every data log. With --kill the
// engine runs as a process of its own (kestrova-soak --engine LOGDIR PORT PORT),
// killed with SIGKILL at random moments and started again; the check then also
// asks that each kill lost no more than the last second of every channel.
#include "acquisition/logs/DataLog.h"
#include "acquisition/modbus/ModbusCheck.h"
#include "acquisition/polling/EngineReport.h"
#include "acquisition/polling/MonotonicClock.h"
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "config/ChannelSettings.h"
#include "config/datalog/DataLogFormat.h"
#include "config/datalog/DataLogNames.h"
#include "config/datalog/DataLogReader.h"
#include "tools/kestrova-soak/ProcessFigures.h"
#include "tools/kestrova-soak/SoakLogCheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QMutexLocker>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int Nodes = 2;
constexpr int ChannelsPerNode = 10;
constexpr uint32_t IntervalMs = 10;

class CountingReport final : public EngineReport {
public:
    void showChannelValue(const QString &, const QString &) override { values.fetch_add(1); }
    void showCommMessage(const QString &text) override
    {
        if (!text.isEmpty())
            messages.fetch_add(1);
    }
    void feedChartPoint(const QString &, ChannelPosition, const Sample &) override {}

    std::atomic<qint64> values{0};
    std::atomic<qint64> messages{0};
};

int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

bool waitForListener(int port)
{
    for (int i = 0; i < 100; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (probe.waitForConnected(100))
            return true;
        QThread::msleep(50);
    }
    return false;
}

void fillChannel(PortWorker &worker, int slotIndex, const QString &name, const QString &logDir)
{
    ChannelSlot &slot = worker.channelSlot(slotIndex);
    slot.channelName = name;
    slot.titleName = name;
    slot.slaveId = 1;
    slot.function = ModbusFunction::ReadHoldingRegisters;
    slot.offset = slotIndex % 2 == 0 ? 0 : 4; // temperature (S16) and the counter (UL32)
    slot.ioType = slotIndex % 2 == 0 ? ValueType::S16 : ValueType::U32;
    slot.quantity = quantityForValueType(slot.ioType);
    slot.commType = CommType::ModbusTcp;
    slot.requestCheck = makeRequestCheck(slot, SerialProtocol::Rtu);
    slot.responseLength = expectedResponseLength(SerialProtocol::Rtu, CommType::ModbusTcp, slot.function, slot.quantity);
    slot.readInterval = IntervalMs;
    slot.responseTime = 2;
    slot.timeOut = 200;
    slot.newFileInterval = 1; // a new file every minute
    slot.newFolderInterval = 24;
    slot.folderNumber = 1;
    slot.fileNumber = 1;
    slot.folderStart = localNowDays();
    slot.directory = logDir;
    slot.decimalsIndex = 1;
    slot.startTime = localNowDays();
    slot.startCounter = MonotonicClock::counter();
    slot.active.store(true, std::memory_order_release);
}

qint64 pendingLines(PortWorker &worker)
{
    qint64 lines = 0;
    for (int s = 0; s < PortWorker::SlotCount; ++s) {
        ChannelSlot &slot = worker.channelSlot(s);
        QMutexLocker lock(&slot.pendingLogLock);
        lines += slot.pendingLog.count(QLatin1Char('\n'));
    }
    return lines;
}

// Where a channel's logging goes on after an earlier run in the same folder, as the
// program's start-up does: the file after the last one, and the number after the lines
// that read back whole.
void continueNumbering(PortWorker &worker, int slotIndex, const QString &logDir)
{
    ChannelSlot &slot = worker.channelSlot(slotIndex);
    int lines = 0;
    int file = 1;
    for (;; ++file) {
        QFile log(dataLogFilePath(logDir, slot.channelName, 1, file));
        if (!log.open(QIODevice::ReadOnly))
            break;
        QByteArray content = log.readAll();
        content.truncate(content.lastIndexOf('\n') + 1); // a line a kill cut short is not counted
        lines += parseDataLog(content, systemDecimalPoint().at(0)).count();
    }
    slot.fileNumber = file;
    worker.setLineNumber(slotIndex, lines);
}

bool startSimulators(std::vector<std::unique_ptr<QProcess>> &simulators, std::vector<int> &ports)
{
    const QString simulator = QCoreApplication::applicationDirPath() + QStringLiteral("/../kestrova-sim/kestrova-sim");
    for (int n = 0; n < Nodes; ++n) {
        const int port = freePort();
        auto sim = std::make_unique<QProcess>();
        sim->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim->start(simulator, {QStringLiteral("--port"), QString::number(port)});
        if (!sim->waitForStarted(3000) || !waitForListener(port)) {
            std::fprintf(stderr, "kestrova-soak: cannot start %s on port %d\n", qPrintable(simulator), port);
            return false;
        }
        simulators.push_back(std::move(sim));
        ports.push_back(port);
    }
    return true;
}

QStringList channelNames()
{
    QStringList names;
    for (int n = 0; n < Nodes; ++n) {
        for (int c = 0; c < ChannelsPerNode; ++c)
            names << QStringLiteral("Node%1_Ch%2").arg(n + 1).arg(c + 1);
    }
    return names;
}

// The engine on the simulators' ports, logging below logDir (going on after what an
// earlier run left there) for `minutes`, with the figures printed once a minute; with
// minutes 0, until the process is killed. Returns false when a port cannot be had.
bool runEngine(const std::vector<int> &ports, const QString &logDir, int minutes)
{
    CountingReport report;
    PortRegistry registry(&report);
    const QStringList names = channelNames();
    for (int n = 0; n < Nodes; ++n) {
        const QString portId = QStringLiteral("127.0.0.1:%1").arg(ports[size_t(n)]);
        const int index = registry.registerPort(portId);
        PortWorker &worker = *registry.worker(index);
        worker.setCommType(CommType::ModbusTcp);
        worker.createSocket();
        worker.setSocketAddress(QStringLiteral("127.0.0.1"), quint16(ports[size_t(n)]));
        for (int c = 0; c < ChannelsPerNode; ++c) {
            const QString &name = names[n * ChannelsPerNode + c];
            registry.channelNames(index).append(name);
            fillChannel(worker, c, name, logDir);
            continueNumbering(worker, c, logDir);
        }
        worker.runningChannels = ChannelsPerNode;
        if (!worker.openPort()) {
            std::fprintf(stderr, "kestrova-soak: cannot connect to %s\n", qPrintable(portId));
            return false;
        }
    }
    if (minutes == 0) {
        for (;;)
            QThread::sleep(60);
    }

    std::printf("%6s %10s %6s %8s %9s %10s %9s\n", "minute", "RSS KiB", "fds", "threads", "pending", "values",
                "messages");
    for (int minute = 1; minute <= minutes; ++minute) {
        QThread::sleep(60);
        const ProcessFigures figures = currentProcessFigures();
        qint64 pending = 0;
        for (int n = 0; n < Nodes; ++n)
            pending += pendingLines(*registry.worker(n));
        std::printf("%6d %10lld %6d %8d %9lld %10lld %9lld\n", minute, qlonglong(figures.residentKiB),
                    figures.openDescriptors, figures.threads, qlonglong(pending), qlonglong(report.values.load()),
                    qlonglong(report.messages.load()));
        std::fflush(stdout);
    }

    // As at exit: every channel stops, then writes what it still holds.
    for (int n = 0; n < Nodes; ++n) {
        PortWorker &worker = *registry.worker(n);
        for (int s = 0; s < PortWorker::SlotCount; ++s)
            worker.channelSlot(s).active.store(false, std::memory_order_release);
        worker.stop();
        for (int c = 0; c < ChannelsPerNode; ++c) {
            if (!flushPendingLog(worker.channelSlot(c)))
                std::printf("kestrova-soak: the pending lines of %s could not be written\n",
                            qPrintable(worker.channelSlot(c).channelName));
        }
    }
    std::printf("kestrova-soak: %lld values taken\n", qlonglong(report.values.load()));
    return true;
}

// The engine as a process of its own, killed (SIGKILL) at random moments and started
// again, for `minutes`; then one last minute that ends as the program ends. The times
// of the kills (local days) are returned.
QList<double> runWithKills(const std::vector<int> &ports, const QString &logDir, int minutes)
{
    const auto seed = std::random_device{}();
    std::printf("kestrova-soak: killing the engine at random moments (seed %u)\n", seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> runMs(1000, 15000);
    const QStringList engineArguments = {QStringLiteral("--engine"), logDir, QString::number(ports[0]),
                                         QString::number(ports[1])};
    QList<double> kills;
    QElapsedTimer soak;
    soak.start();
    while (soak.elapsed() < qint64(minutes) * 60000) {
        QProcess engine;
        engine.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        engine.start(QCoreApplication::applicationFilePath(), engineArguments);
        engine.waitForStarted(5000);
        QThread::msleep(unsigned(runMs(random)));
        kills.append(localNowDays());
        ::kill(pid_t(engine.processId()), SIGKILL);
        engine.waitForFinished(10000);
        std::printf("kestrova-soak: kill %lld after %.1f min\n", qlonglong(kills.size()), soak.elapsed() / 60000.0);
        std::fflush(stdout);
    }
    runEngine(ports, logDir, 1);
    return kills;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("--engine")) {
        const std::vector<int> ports = {arguments.value(3).toInt(), arguments.value(4).toInt()};
        return runEngine(ports, arguments.value(2), 0) ? 0 : 1;
    }
    bool ok = false;
    const int minutes = arguments.value(1).toInt(&ok);
    const bool kills = arguments.value(2) == QLatin1String("--kill");
    if (!ok || minutes < 1 || arguments.size() > (kills ? 3 : 2)) {
        std::fprintf(stderr, "usage: kestrova-soak MINUTES [--kill]\n");
        return 2;
    }

    std::vector<std::unique_ptr<QProcess>> simulators;
    std::vector<int> ports;
    if (!startSimulators(simulators, ports))
        return 1;
    QTemporaryDir logs;
    std::printf("kestrova-soak: %d channels at %u ms on %d nodes for %d min, logs in %s\n", Nodes * ChannelsPerNode,
                IntervalMs, Nodes, minutes, qPrintable(logs.path()));
    QList<double> killTimes;
    if (kills)
        killTimes = runWithKills(ports, logs.path(), minutes);
    else if (!runEngine(ports, logs.path(), minutes))
        return 1;
    for (auto &sim : simulators) {
        sim->terminate();
        sim->waitForFinished(3000);
    }

    int failures = 0;
    qint64 lines = 0;
    const QStringList names = channelNames();
    for (const QString &name : names) {
        const ChannelLogCheck check = checkChannelLogs(logs.path(), name, killTimes);
        lines += check.lines;
        for (const QString &problem : check.problems.mid(0, 5))
            std::printf("  %s\n", qPrintable(problem));
        if (!check.problems.isEmpty())
            ++failures;
    }
    std::printf("kestrova-soak: %lld lines in the logs; %d of %lld channels with faults\n", qlonglong(lines), failures,
                qlonglong(names.size()));
    return failures == 0 ? 0 : 1;
}
