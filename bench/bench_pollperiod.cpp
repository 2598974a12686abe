// How closely a port worker keeps its channels' read intervals: one Modbus TCP
// port on the demo simulator with channels at 10, 100 and 1000 ms, polled for a
// few seconds; prints the measured periods between delivered values.
#include "ChannelSettings.h"
#include "DataLog.h"
#include "ModbusCheck.h"
#include "TEngineReport.h"
#include "TMonotonicClock.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"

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

constexpr int kSeconds = 5;

// Keeps the arrival time of every value, per channel.
class TTimingReport final : public TEngineReport {
public:
    void ShowChannelValue(const QString &channelName, const QString &) override
    {
        QMutexLocker lock(&mutex);
        arrivals[channelName].push_back(clock.nsecsElapsed() / 1e6);
    }
    void ShowCommMessage(const QString &) override {}
    void FeedChartPoint(const QString &, int, int, double, double, const QString &, uint32_t) override {}

    std::map<QString, std::vector<double>> Arrivals()
    {
        QMutexLocker lock(&mutex);
        return arrivals;
    }

    QElapsedTimer clock;

private:
    QMutex mutex;
    std::map<QString, std::vector<double>> arrivals;
};

int FreePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

void FillChannel(TSeriThread &thread, int slotIndex, const QString &name, uint32_t intervalMs, const QString &logDir)
{
    TChannelSlot &slot = thread.Slots[slotIndex];
    slot.ChannelName = name;
    slot.SlaveId = 1;
    slot.Function = 3;
    slot.Offset = 0;
    slot.IOType = 0;
    slot.Quantity = 1;
    slot.CommType = 2;
    slot.RequestCheck = MakeRequestCheck(slot, 0);
    slot.ResponseLength = ExpectedResponseLength(0, 2, 3, 1);
    slot.ReadInterval = intervalMs;
    slot.ResponseTime = 2;
    slot.TimeOut = 200;
    slot.NewFileInterval = 60;
    slot.NewFolderInterval = 24;
    slot.FolderNumber = 1;
    slot.FileNumber = 1;
    slot.FolderStart = LocalNowDays();
    slot.Directory = logDir;
    slot.FormatFloat = QStringLiteral("1");
    slot.StartTime = LocalNowDays();
    slot.StartCounter = TMonotonicClock::Counter();
    slot.Active.store(true);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString simulator = QCoreApplication::applicationDirPath() + "/../tools/kestrova-sim/kestrova-sim";
    const int port = FreePort();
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
    TTimingReport report;
    TPortRegistry registry(&report);
    const QString portId = QStringLiteral("127.0.0.1:%1").arg(port);
    const int index = registry.RegisterPort(portId);
    TSeriThread &thread = *registry.ThreadTable[index];
    thread.CommType = 2;
    thread.CreateSocket();
    thread.SetSocketAddress(QStringLiteral("127.0.0.1"), quint16(port));

    const std::vector<std::pair<QString, uint32_t>> channels = {{"Fast", 10}, {"Medium", 100}, {"Slow", 1000}};
    for (size_t i = 0; i < channels.size(); ++i) {
        registry.ChannelNames[index].append(channels[i].first);
        FillChannel(thread, int(i), channels[i].first, channels[i].second, logs.path());
    }
    thread.RunningChannels = int(channels.size());
    report.clock.start();
    if (!thread.OpenPort()) {
        std::printf("cannot connect to the simulator on %s\n", qPrintable(portId));
        return 1;
    }
    QThread::sleep(kSeconds);
    thread.Stop();
    sim.terminate();
    sim.waitForFinished(3000);

    std::printf("%d s on one Modbus TCP port (loopback), three channels polled in turn\n", kSeconds);
    std::printf("%-8s %8s %8s %10s %10s %10s\n", "channel", "interval", "values", "mean ms", "min ms", "max ms");
    const auto arrivals = report.Arrivals();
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
