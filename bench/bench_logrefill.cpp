// How long the start-up refill of live curves from data logs takes: 10
// channels with 90000 logged lines each (three files per channel), beside
// reading those files alone.
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "bench/BenchTable.h"
#include "channels/ChannelController.h"
#include "channels/ChannelDialog.h"
#include "channels/ChannelViews.h"
#include "channels/StartupLoader.h"
#include "charts/model/ChartModel.h"
#include "charts/windows/GraphWindow.h"
#include "config/datalog/DataLogFormat.h"
#include "config/datalog/DataLogNames.h"
#include "config/datalog/DataLogReader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>

namespace {
constexpr int Channels = 10;
constexpr int Files = 3;
constexpr int LinesPerFile = 30000;
constexpr double Start = 44986.5;

// Graph windows only; the refill touches nothing else of the main window.
class BenchViews final : public ChannelViews {
public:
    void addChannelRow(const ChannelSettings &) override {}
    void updateChannelRow(const ChannelSettings &) override {}
    void removeChannelRows(const QString &) override {}
    int addChannelNode(ChannelPosition, const QString &, const QString &) override { return 0; }
    void removeChannelNode(int) override {}
    void expandTree() override {}
    GraphWindow *createChannelGraphWindow(const QString &channelName, ChannelPosition position) override
    {
        auto &window = windows[key(position)];
        window = std::make_unique<GraphWindow>();
        window->setChannelName(channelName);
        return window.get();
    }
    GraphWindow *graphWindow(ChannelPosition position) const override
    {
        const auto found = windows.find(key(position));
        return found == windows.end() ? nullptr : found->second.get();
    }
    void showGraphWindow(ChannelPosition position) override
    {
        if (GraphWindow *window = graphWindow(position))
            window->show();
    }
    void destroyGraphWindow(ChannelPosition position) override { windows.erase(key(position)); }
    void setChartColours(ChannelPosition, const ChartColours &) override {}
    ChartColours chartColours(ChannelPosition) const override { return {}; }
    void stopTitleAnimation() override {}

private:
    static std::pair<int, int> key(ChannelPosition position) { return {position.port, position.slot}; }

    std::map<std::pair<int, int>, std::unique_ptr<GraphWindow>> windows;
};

void writeLog(const QString &directory, const QString &name, int file, const QString &point)
{
    QDir().mkpath(dataLogFolderPath(directory, name, 1));
    QFile log(dataLogFilePath(directory, name, 1, file));
    if (!log.open(QIODevice::WriteOnly))
        return;
    QByteArray text = name.toLocal8Bit() + "\r\n" + name.toLocal8Bit() + "\r\n2\r\n";
    for (int i = 0; i < LinesPerFile; ++i) {
        const int line = (file - 1) * LinesPerFile + i;
        text += QByteArray::number(line) + ';' + formatLogTime(Start + line / 864000.0, point).toLatin1() + ';' +
                QString::number(line % 1000 / 100.0, 'f', 2).replace('.', point).toLatin1() + "\r\n";
    }
    log.write(text);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("KESTROVA_HOME", home.path().toLocal8Bit());
    const QString directory = home.filePath("data");
    const QString point = systemDecimalPoint();

    PortRegistry registry;
    ChannelDialog dialog(registry);
    BenchViews views;
    ChannelController controller(registry, dialog, views);
    StartupLoader loader(registry, controller, views);

    const int q = registry.registerPort(QStringLiteral("ttyS9"));
    for (int r = 0; r < Channels; ++r) {
        const QString name = QStringLiteral("Channel%1").arg(r);
        for (int file = 1; file <= Files; ++file)
            writeLog(directory, name, file, point);
        registry.channelNames(q).append(name);
        ChannelSlot &slot = registry.slot({q, r});
        slot.channelName = name;
        slot.directory = directory;
        slot.decimalsIndex = 2;
        slot.setChartBindings({{name, {q, r}}});
        views.createChannelGraphWindow(name, {q, r})->chartModel()->addSeries(name, 0x0000FF);
    }

    QElapsedTimer clock;
    clock.start();
    qsizetype parsed = 0;
    // Read as the restore reads them: the value format makes the labels, so the value texts are not kept.
    for (int file = 1; file <= Files; ++file)
        parsed += readDataLogFile(dataLogFilePath(directory, QStringLiteral("Channel0"), 1, file), point.at(0),
                                  DataLogPoints::Texts::Dropped)
                      .count();
    const qint64 parseMs = clock.elapsed();

    clock.restart();
    loader.restoreChannelData(false);
    const qint64 refillMs = clock.elapsed();

    qsizetype restored = 0;
    for (int r = 0; r < Channels; ++r)
        restored += views.graphWindow({q, r})->chartModel()->series(0)->count();
    std::printf("parse one channel (%lld lines): %lld ms\n", static_cast<long long>(parsed),
                static_cast<long long>(parseMs));
    std::printf("refill %d channels x %d lines (%lld points): %lld ms\n", Channels, Files * LinesPerFile,
                static_cast<long long>(restored), static_cast<long long>(refillMs));
    printBenchRow("restore of 10 channels x 90 000 logged lines", formatted("%lld ms", static_cast<long long>(refillMs)),
                  formatted("%lld ms to read the files alone", static_cast<long long>(parseMs * Channels)), "-");
    return restored == qsizetype(Channels) * Files * LinesPerFile ? 0 : 1;
}
