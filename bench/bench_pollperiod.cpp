// How closely a port worker keeps its channels' read intervals: one Modbus TCP
// port on the demo simulator with channels at 10, 100 and 1000 ms, polled for a
// few seconds; prints the measured periods between delivered values.
#include "ChannelSettings.h"
#include "DataLog.h"
#include "ModbusCheck.h"
#include "EngineReport.h"
#include "MonotonicClock.h"
#include "PortRegistry.h"
#include "PortWorker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMutex>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int Seconds = 5;

// Keeps the arrival time of every value, per channel.
class TimingReport final : public EngineReport {
public:
    void showChannelValue(const QString &channelName, const QString &) override
    {
        QMutexLocker lock(&mutex);
        m_arrivals[channelName].push_back(clock.nsecsElapsed() / 1e6);
    }
    void showCommMessage(const QString &) override {}
    void feedChartPoint(const QString &, int, int, double, double, const QString &, uint32_t) override {}

    std::map<QString, std::vector<double>> arrivals()
    {
        QMutexLocker lock(&mutex);
        return m_arrivals;
    }

    QElapsedTimer clock;

private:
    QMutex mutex;
    std::map<QString, std::vector<double>> m_arrivals;
};

int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

void fillChannel(PortWorker &thread, int slotIndex, const QString &name, uint32_t intervalMs, const QString &logDir)
{
    ChannelSlot &slot = thread.channelSlots[slotIndex];
    slot.channelName = name;
    slot.slaveId = 1;
    slot.function = 3;
    slot.offset = 0;
    slot.ioType = 0;
    slot.quantity = 1;
    slot.commType = 2;
    slot.requestCheck = makeRequestCheck(slot, 0);
    slot.responseLength = expectedResponseLength(0, 2, 3, 1);
    slot.readInterval = intervalMs;
    slot.responseTime = 2;
    slot.timeOut = 200;
    slot.newFileInterval = 60;
    slot.newFolderInterval = 24;
    slot.folderNumber = 1;
    slot.fileNumber = 1;
    slot.folderStart = localNowDays();
    slot.directory = logDir;
    slot.formatFloat = QStringLiteral("1");
    slot.startTime = localNowDays();
    slot.startCounter = MonotonicClock::counter();
    slot.active.store(true);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString simulator = QCoreApplication::applicationDirPath() + "/../tools/kestrova-sim/kestrova-sim";
    const int port = freePort();
    QProcess sim;
    sim.start(simulator, {"--port", QString::number(port)});
    if (!sim.waitForStarted(3000)) {
        std::printf("cannot start %s\n", qPrintable(simulator));
        return 1;
    }
    for (int i = 0; i < 50; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        if (probe.waitForConnected(100))
            break;
        QThread::msleep(50);
    }

    QTemporaryDir logs;
    TimingReport report;
    PortRegistry registry(&report);
    const QString portId = QStringLiteral("127.0.0.1:%1").arg(port);
    const int index = registry.registerPort(portId);
    PortWorker &thread = *registry.workers[index];
    thread.commType = 2;
    thread.createSocket();
    thread.setSocketAddress(QStringLiteral("127.0.0.1"), quint16(port));

    const std::vector<std::pair<QString, uint32_t>> channels = {{"Fast", 10}, {"Medium", 100}, {"Slow", 1000}};
    for (size_t i = 0; i < channels.size(); ++i) {
        registry.channelNames[index].append(channels[i].first);
        fillChannel(thread, int(i), channels[i].first, channels[i].second, logs.path());
    }
    thread.runningChannels = int(channels.size());
    report.clock.start();
    if (!thread.openPort()) {
        std::printf("cannot connect to the simulator on %s\n", qPrintable(portId));
        return 1;
    }
    QThread::sleep(Seconds);
    thread.stop();
    sim.terminate();
    sim.waitForFinished(3000);

    std::printf("%d s on one Modbus TCP port (loopback), three channels polled in turn\n", Seconds);
    std::printf("%-8s %8s %8s %10s %10s %10s\n", "channel", "interval", "values", "mean ms", "min ms", "max ms");
    const auto arrivals = report.arrivals();
    for (const auto &[name, interval] : channels) {
        const auto found = arrivals.find(name);
        if (found == arrivals.end() || found->second.size() < 2) {
            std::printf("%-8s %8u %8zu\n", qPrintable(name), interval, found == arrivals.end() ? 0 : found->second.size());
            continue;
        }
        const std::vector<double> &times = found->second;
        std::vector<double> periods;
        for (size_t i = 1; i < times.size(); ++i)
            periods.push_back(times[i] - times[i - 1]);
        double sum = 0;
        for (double p : periods)
            sum += p;
        std::printf("%-8s %8u %8zu %10.2f %10.2f %10.2f\n", qPrintable(name), interval, times.size(),
                    sum / periods.size(), *std::min_element(periods.begin(), periods.end()),
                    *std::max_element(periods.begin(), periods.end()));
    }
    return 0;
}
