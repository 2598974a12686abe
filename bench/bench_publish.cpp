// What publishing to an MQTT broker costs and carries: 20 channels polled every
// 10 ms on the demo simulator (four Modbus TCP ports of five channels), published
// with QoS 1 to a local mosquitto broker; then the broker goes away for a while
// and comes back. Prints the values per second logged and published, the queue's
// growth, size on disk and draining, the poll periods in each phase, and how long
// a restart takes to open a full 100 MB queue and how fast it drains.
#include "acquisition/polling/EngineReport.h"
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "acquisition/publish/MqttPublisher.h"
#include "acquisition/publish/PublishMessage.h"
#include "acquisition/publish/PublishQueue.h"
#include "acquisition/publish/PublishTopic.h"
#include "bench/BenchTable.h"
#include "bench/PollStats.h"
#include "config/datalog/DataLogFormat.h"
#include "tests/peers/MqttBroker.h"
#include "tests/peers/MqttSubscriber.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/TestChannel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutex>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int Ports = 4;
constexpr int ChannelsPerPort = 5;
constexpr uint32_t IntervalMs = 10;
constexpr int PhaseSeconds = 10;

// Counts the values the workers deliver and keeps the arrival times of one channel.
class CountingReport final : public EngineReport {
public:
    void showChannelValue(const QString &channelName, const QString &) override
    {
        values.fetch_add(1);
        if (channelName == QStringLiteral("P0C0")) {
            QMutexLocker lock(&mutex);
            arrivals.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    void showCommMessage(const QString &) override {}
    void feedChartPoint(const QString &, ChannelPosition, const Sample &) override {}

    std::vector<double> takeArrivals()
    {
        QMutexLocker lock(&mutex);
        std::vector<double> taken;
        taken.swap(arrivals);
        return taken;
    }

    std::atomic<int64_t> values{0};
    QElapsedTimer clock;

private:
    QMutex mutex;
    std::vector<double> arrivals;
};

int64_t folderBytes(const QString &folder)
{
    int64_t bytes = 0;
    QDirIterator it(folder, {"*.seg"}, QDir::Files);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

struct Phase {
    double loggedPerSecond = 0;
    double publishedPerSecond = 0;
    PollStats poll;
};

void printPhase(const char *name, const Phase &phase)
{
    std::printf("%-22s %10.0f %12.0f %12.2f %12.2f\n", name, phase.loggedPerSecond, phase.publishedPerSecond,
                phase.poll.meanErrorMs, phase.poll.p99JitterMs);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    const QString simulator = QCoreApplication::applicationDirPath() + "/../tools/kestrova-sim/kestrova-sim";
    const int simPort = ModbusPeer::freeTcpPort();
    QProcess sim;
    sim.start(simulator, {"--port", QString::number(simPort)});
    if (!sim.waitForStarted(3000)) {
        std::printf("cannot start %s\n", qPrintable(simulator));
        return 1;
    }
    for (int i = 0; i < 50; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(simPort));
        if (probe.waitForConnected(100))
            break;
        QThread::msleep(50);
    }
    auto broker = MqttBroker::start();
    if (!broker->isReady()) {
        std::printf("cannot start the broker: %s\n", qPrintable(broker->errorText()));
        return 1;
    }
    MqttSubscriber subscriber(broker->port(), QStringLiteral("bench/#"), QStringLiteral("bench-subscriber"));
    if (!subscriber.connect()) {
        std::printf("the subscriber cannot connect\n");
        return 1;
    }

    const QString queueFolder = work.filePath("queue");
    MqttPublisher publisher(queueFolder);
    CountingReport report;
    PortRegistry registry(&report);
    for (int p = 0; p < Ports; ++p) {
        const int index = registry.registerPort(QStringLiteral("127.0.0.1:%1#%2").arg(simPort).arg(p));
        PortWorker &worker = *registry.worker(index);
        worker.setCommType(CommType::ModbusTcp);
        worker.createSocket();
        worker.setSocketAddress(QStringLiteral("127.0.0.1"), quint16(simPort));
        for (int c = 0; c < ChannelsPerPort; ++c) {
            TestChannel channel;
            channel.name = QStringLiteral("P%1C%2").arg(p).arg(c);
            channel.offset = 0;
            channel.readInterval = IntervalMs;
            channel.responseTime = 1;
            channel.timeOut = 200;
            channel.directory = work.filePath("logs");
            registry.channelNames(index).append(channel.name);
            worker.channelSlot(c).groupName = QStringLiteral("Line%1").arg(p);
            startTestChannel(worker, c, channel);
        }
        worker.runningChannels = ChannelsPerPort;
    }
    QDir().mkpath(work.filePath("logs"));
    report.clock.start();

    const auto runPhase = [&](int seconds) {
        const int64_t valuesBefore = report.values.load();
        const int64_t receivedBefore = subscriber.liveValues().size();
        report.takeArrivals();
        QElapsedTimer timer;
        timer.start();
        QThread::sleep(seconds);
        Phase phase;
        const double elapsed = double(timer.nsecsElapsed()) / 1e9;
        phase.loggedPerSecond = double(report.values.load() - valuesBefore) / elapsed;
        phase.publishedPerSecond = double(subscriber.liveValues().size() - receivedBefore) / elapsed;
        phase.poll = pollStats(report.takeArrivals(), IntervalMs);
        return phase;
    };

    // Without publishing, for comparison.
    for (int p = 0; p < Ports; ++p)
        registry.worker(p)->openPort();
    QThread::sleep(1);
    const Phase alone = runPhase(PhaseSeconds);

    // Publishing with QoS 1 to a broker on loopback.
    PublishSettings settings;
    settings.enabled = true;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = broker->port();
    settings.topicPrefix = QStringLiteral("bench/logger");
    settings.qos = 1;
    publisher.apply(settings);
    registry.setValueSink(&publisher);
    QThread::sleep(1);
    int64_t largestQueue = 0;
    const Phase connected = runPhase(PhaseSeconds);
    largestQueue = publisher.status().queued;

    // The broker is away: everything waits in the queue on disk.
    broker->stop();
    QThread::msleep(200);
    const int64_t queuedBefore = publisher.status().queued;
    const Phase away = runPhase(PhaseSeconds);
    const PublishStatus awayStatus = publisher.status();
    const double queueGrowth = double(awayStatus.queued - queuedBefore) / PhaseSeconds;
    const int64_t diskBytes = folderBytes(queueFolder);
    const double bytesPerValue = awayStatus.queued > 0 ? double(diskBytes) / double(awayStatus.queued) : 0;

    // The broker is back: the backlog drains while the channels go on.
    QElapsedTimer drainTimer;
    broker->restart();
    drainTimer.start();
    const int64_t backlog = publisher.status().queued;
    while (publisher.status().queued > 200 && drainTimer.elapsed() < 120000)
        QThread::msleep(10);
    const double drainSeconds = double(drainTimer.nsecsElapsed()) / 1e9;

    for (int p = 0; p < Ports; ++p)
        registry.worker(p)->stop();
    publisher.finish();
    registry.setValueSink(nullptr);

    // A restart with a full queue of 100 MB.
    const QString fullFolder = work.filePath("full");
    int64_t fullRecords = 0;
    {
        PublishQueue queue(fullFolder, int64_t(PublishSettings::DefaultQueueLimitMB) * 1024 * 1024);
        queue.open();
        const double now = localNowDays();
        QList<PublishRecord> batch;
        for (int i = 0; queue.droppedCount() == 0; ++i) {
            batch.append({valueTopic(settings.topicPrefix, "Line0", "P0C0"),
                          valuePayload(Sample{now + i / 8640000.0, 20.0 + (i % 1000) / 10.0,
                                              QString::number(20.0 + (i % 1000) / 10.0, 'f', 1)}),
                          1, true});
            if (batch.size() == 1000) {
                queue.append(batch);
                batch.clear();
            }
        }
        fullRecords = queue.count();
    }
    QElapsedTimer openTimer;
    openTimer.start();
    {
        PublishQueue queue(fullFolder, int64_t(PublishSettings::DefaultQueueLimitMB) * 1024 * 1024);
        queue.open();
    }
    const double openMs = double(openTimer.nsecsElapsed()) / 1e6;
    // Counted by the queue (what the broker confirmed), not by the subscriber, whose
    // own share of the broker is smaller.
    MqttPublisher restarted(fullFolder);
    restarted.apply(settings);
    while (restarted.status().state != PublishStatus::State::Connected)
        QThread::msleep(5);
    const int64_t fullBefore = restarted.status().queued;
    QElapsedTimer fullTimer;
    fullTimer.start();
    QThread::sleep(PhaseSeconds);
    const double fullDrainRate =
        double(fullBefore - restarted.status().queued) / (double(fullTimer.nsecsElapsed()) / 1e9);
    restarted.finish(0);

    sim.terminate();
    sim.waitForFinished(3000);

    std::printf("%d channels (%d Modbus TCP ports x %d) polled every %u ms on kestrova-sim, QoS 1 to mosquitto on loopback\n",
                Ports * ChannelsPerPort, Ports, ChannelsPerPort, IntervalMs);
    std::printf("%-22s %10s %12s %12s %12s\n", "phase", "logged/s", "published/s", "poll err ms", "p99 jitter");
    printPhase("no publishing", alone);
    printPhase("broker connected", connected);
    printPhase("broker away", away);
    std::printf("queue at the end of the connected phase: %lld values\n", qlonglong(largestQueue));
    std::printf("broker away %d s: queue grew %.0f values/s, %lld values in %.2f MB on disk (%.0f bytes a value)\n",
                PhaseSeconds, queueGrowth, qlonglong(awayStatus.queued), double(diskBytes) / 1048576.0, bytesPerValue);
    if (bytesPerValue > 0 && queueGrowth > 0)
        std::printf("a 100 MB queue holds %.0f values: %.1f min of this load\n", 104857600.0 / bytesPerValue,
                    104857600.0 / bytesPerValue / queueGrowth / 60.0);
    std::printf("broker back: a backlog of %lld values drained in %.2f s beside the live values\n", qlonglong(backlog),
                drainSeconds);
    std::printf("full 100 MB queue: %lld values, opened in %.0f ms, sent at %.0f values/s\n", qlonglong(fullRecords),
                openMs, fullDrainRate);

    printBenchRow("values published per second, 20 channels at 10 ms (QoS 1)", formatted("%.0f", connected.publishedPerSecond),
                  formatted("%.0f logged", connected.loggedPerSecond), "all that are logged");
    printBenchRow("poll p99 jitter with the broker away, ms", formatted("%.2f", away.poll.p99JitterMs),
                  formatted("%.2f without publishing", alone.poll.p99JitterMs), "as without publishing");
    printBenchRow("queue size on disk per value, bytes", formatted("%.0f", bytesPerValue), "-", "-");
    printBenchRow("backlog drain after the broker is back, values/s",
                  formatted("%.0f", drainSeconds > 0 ? double(backlog) / drainSeconds : 0), "-", "-");
    printBenchRow("full 100 MB queue: open at start, ms", formatted("%.0f", openMs), "-", "-");
    printBenchRow("full 100 MB queue: sent, values/s", formatted("%.0f", fullDrainRate), "-", "-");
    return 0;
}
