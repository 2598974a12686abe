// How long the start-up refill of live curves from data logs takes: 20
// channels with 90000 logged lines each (three files per channel).
#include "DataLog.h"
#include "DataLogReader.h"
#include "TAddNewDeviceForm.h"
#include "TChannelController.h"
#include "TChannelViews.h"
#include "TChartModel.h"
#include "TGraphForm.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"
#include "TStartupLoader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>

namespace {
constexpr int kChannels = 20;
constexpr int kFiles = 3;
constexpr int kLinesPerFile = 30000;
constexpr double kStart = 44986.5;

// Graph windows only; the refill touches nothing else of the main window.
class TBenchViews final : public TChannelViews {
public:
    void AddChannelRow(const ChannelSettings &) override {}
    void RemoveChannelRows(const QString &) override {}
    int AddChannelNode(int, int, const QString &, const QString &) override { return 0; }
    void RemoveChannelNode(int) override {}
    void ExpandTree() override {}
    TGraphForm *CreateChannelGraphWindow(const QString &channelName, int slotIndex, int portIndex) override
    {
        auto &window = windows[{portIndex, slotIndex}];
        window = std::make_unique<TGraphForm>();
        window->SetChannelName(channelName);
        return window.get();
    }
    TGraphForm *GraphWindow(int portIndex, int slotIndex) const override
    {
        const auto found = windows.find({portIndex, slotIndex});
        return found == windows.end() ? nullptr : found->second.get();
    }
    void DestroyGraphWindow(int portIndex, int slotIndex) override { windows.erase({portIndex, slotIndex}); }
    void StopTitleAnimation() override {}

private:
    std::map<std::pair<int, int>, std::unique_ptr<TGraphForm>> windows;
};

void WriteLog(const QString &directory, const QString &name, int file, const QString &point)
{
    QDir().mkpath(DataLogFolderPath(directory, name, 1));
    QFile log(DataLogFilePath(directory, name, 1, file));
    if (!log.open(QIODevice::WriteOnly))
        return;
    QByteArray text = name.toLocal8Bit() + "\r\n" + name.toLocal8Bit() + "\r\n2\r\n";
    for (int i = 0; i < kLinesPerFile; ++i) {
        const int line = (file - 1) * kLinesPerFile + i;
        text += QByteArray::number(line) + ';' + FormatLogTime(kStart + line / 864000.0, point).toLatin1() + ';' +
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
    const QString point = SystemDecimalPoint();

    TPortRegistry registry;
    TAddNewDeviceForm dialog(registry);
    TBenchViews views;
    TChannelController controller(registry, dialog, views);
    TStartupLoader loader(registry, controller, views);

    const int q = registry.RegisterPort(QStringLiteral("ttyS9"));
    for (int r = 0; r < kChannels; ++r) {
        const QString name = QStringLiteral("Channel%1").arg(r);
        for (int file = 1; file <= kFiles; ++file)
            WriteLog(directory, name, file, point);
        registry.ChannelNames[q].append(name);
        TChannelSlot &slot = registry.ThreadTable[q]->Slots[r];
        slot.ChannelName = name;
        slot.Directory = directory;
        slot.FormatFloat = QStringLiteral("2");
        slot.setChartBindings({{name, q, r}});
        views.CreateChannelGraphWindow(name, r, q)->ChartModel()->AddSeries(name, 0x0000FF);
    }

    QElapsedTimer clock;
    clock.start();
    qsizetype parsed = 0;
    for (int file = 1; file <= kFiles; ++file)
        parsed += ReadDataLogFile(DataLogFilePath(directory, QStringLiteral("Channel0"), 1, file), point.at(0)).Count();
    const qint64 parseMs = clock.elapsed();

    clock.restart();
    loader.RestoreChannelData(false);
    const qint64 refillMs = clock.elapsed();

    qsizetype restored = 0;
    for (int r = 0; r < kChannels; ++r)
        restored += views.GraphWindow(q, r)->ChartModel()->Series(0)->Count();
    std::printf("parse one channel (%lld lines): %lld ms\n", static_cast<long long>(parsed),
                static_cast<long long>(parseMs));
    std::printf("refill %d channels x %d lines (%lld points): %lld ms\n", kChannels, kFiles * kLinesPerFile,
                static_cast<long long>(restored), static_cast<long long>(refillMs));
    return restored == qsizetype(kChannels) * kFiles * kLinesPerFile ? 0 : 1;
}
