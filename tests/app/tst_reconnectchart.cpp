// Graph windows and the status bar across a lost and restored connection, in the
// real windows and engine against Modbus TCP slaves on 127.0.0.1 that are stopped
// and started again: a window shown again afterwards still shows its curves where
// they are, not the empty second around 30 December 1899 that the start's zoom
// keys (all four "0") would give; a node that is down stays in sight (message
// panel, channel row, graph window) while another port's answers come, until it is back;
// so does a node that takes the connection but never answers (row and graph window).
#include "acquisition/polling/PortRegistry.h"
#include "app/ChannelList.h"
#include "app/CommStatusBar.h"
#include "app/InstallExitAndWrite.h"
#include "app/MainWindow.h"
#include "app/MainWindowChannelViews.h"
#include "app/OptionsDialog.h"
#include "channels/ChannelController.h"
#include "channels/ChannelDialog.h"
#include "channels/EthernetNodeDialog.h"
#include "channels/RegisterWriteDialog.h"
#include "channels/StartupLoader.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ChartSeries.h"
#include "charts/model/ChartTime.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/GraphWindow.h"
#include "config/ChannelFile.h"
#include "config/KestrovaPaths.h"
#include "config/MessageSeam.h"
#include "config/ValueFile.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <qcustomplot.h>

#include <memory>

namespace {

constexpr double SecondsPerDay = 86400.0;

class QuietSeam final : public MessageSeam {
public:
    void show(const QString &caption, const QString &text) override { messages << caption + ": " + text; }
    bool ask(const QString &, const QString &) override { return true; }
    Answer askCancellable(const QString &, const QString &, bool) override { return Answer::Yes; }
    QStringList messages;
};

// The windows and the engine as the program builds them, loading the stored
// channels before the main window shows.
struct ProgramRun {
    ProgramRun()
    {
        mainWindow.setPortRegistry(&registry);
        dialog.setPortDialogs(nullptr, &ethernetDialog);
        installExitAndWrite(mainWindow, registry, formOptions, formWrite2Register, &dialog, nullptr);
        loader.loadStoredChannels();
        mainWindow.resize(1000, 700);
        mainWindow.show();
    }
    ~ProgramRun() { mainWindow.setPortRegistry(nullptr); }

    MainWindow mainWindow;
    PortRegistry registry{&mainWindow};
    OptionsDialog formOptions;
    ChannelDialog dialog{registry};
    MainWindowChannelViews views{mainWindow};
    ChannelController controller{registry, dialog, views};
    RegisterWriteDialog formWrite2Register{registry};
    EthernetNodeDialog ethernetDialog{registry};
    StartupLoader loader{registry, controller, views};
};

// Pixels of a colour given as 0x00BBGGRR, as channel files keep it, inside the
// plot's axis rectangle but outside its legend (which writes in the curves' colours).
int curvePixels(QCustomPlot &plot, const QImage &image, uint32_t bgr)
{
    const QRgb wanted = qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)) & 0xFFFFFF;
    const QRect area = plot.axisRect()->rect().adjusted(0, -2, 0, 2); // a curve on an edge lies on it
    const QRect legend = plot.legend->outerRect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!legend.contains(x, y) && (image.pixel(x, y) & 0xFFFFFF) == wanted)
                ++count;
    return count;
}

} // namespace

class TestReconnectChart : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void windowShownAgainAfterReconnectShowsItsCurves_data();
    void windowShownAgainAfterReconnectShowsItsCurves();
    void deadNodeStaysInSightUntilBack();
    void silentNodeStaysInSight();

private:
    ChannelFileFields fields(const QString &name, uint32_t colour, int offset, int tcpPort) const;
    // A channel file as a channel's start leaves it: the zoom keys all "0".
    void storeChannel(const QString &name, uint32_t colour, int offset, const QString &seriesList, int tcpPort = 0);
    // Flow on the shared peer's node and Tank on its own node, each a Modbus TCP node of its own.
    void storeFlowAndTank(const QString &flowNode, const QString &tankNode, int tankPort);

    QTemporaryDir work;
    QuietSeam seam;
    std::unique_ptr<ModbusPeer> peer;
};

void TestReconnectChart::initTestCase()
{
    QVERIFY(work.isValid());
    qputenv("KESTROVA_HOME", work.filePath("home").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", work.filePath("config").toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.filePath("settings"));
    MessageSeam::install(&seam);
    peer = ModbusPeer::startLibmodbusTcp();
    QVERIFY2(peer && peer->isReady(), "no Modbus TCP peer");
}

void TestReconnectChart::init()
{
    QDir(work.filePath("home")).removeRecursively();
    QDir(work.filePath("data")).removeRecursively();
    QVERIFY(QDir().mkpath(KestrovaPaths::channelsFolder()));
    seam.messages.clear();
}

void TestReconnectChart::cleanupTestCase()
{
    MessageSeam::install(nullptr);
    peer.reset();
}

ChannelFileFields TestReconnectChart::fields(const QString &name, uint32_t colour, int offset, int tcpPort) const
{
    ChannelFileFields channel;
    channel.channelName = name;
    channel.groupName = QStringLiteral("Plant");
    channel.readInterval = QStringLiteral("0") + QLocale().decimalPoint() + QStringLiteral("200");
    channel.responseTime = QStringLiteral("50");
    channel.timeOut = QStringLiteral("500");
    channel.commType = 2;
    channel.comPort = QStringLiteral("127.0.0.1:%1").arg(tcpPort);
    channel.slaveId = QStringLiteral("1");
    channel.function = 1;
    channel.offset = QString::number(offset);
    channel.directory = work.filePath("data");
    channel.pointColor = colour;
    channel.decimalsIndex = 1;
    channel.newFileInterval = QStringLiteral("60");
    channel.newFolderInterval = QStringLiteral("24");
    channel.titleName = QStringLiteral("Level");
    return channel;
}

void TestReconnectChart::storeChannel(const QString &name, uint32_t colour, int offset, const QString &seriesList,
                                      int tcpPort)
{
    const QString path = *KestrovaPaths::channelFilePath(name);
    QVERIFY(saveChannelFile(path, fields(name, colour, offset, tcpPort ? tcpPort : peer->port())));
    for (const char *key : {"LeftMin", "LeftMax", "BottomMin", "BottomMax"})
        QVERIFY(ValueFile::writeKey(path, QString::fromLatin1(key), QStringLiteral("0")));
    if (!seriesList.isEmpty())
        QVERIFY(ValueFile::writeKey(path, ChannelSeriesKey, seriesList));
}

void TestReconnectChart::storeFlowAndTank(const QString &flowNode, const QString &tankNode, int tankPort)
{
    storeChannel("Flow", 0x00FF00, PeerRegisterMap::HoldingS16, QString());
    storeChannel("Tank", 0x0000FF, PeerRegisterMap::HoldingS16, QString(), tankPort);
    const QString confFile = KestrovaPaths::confFile();
    QVERIFY(ValueFile::writeKey(confFile, "DEVICES", flowNode + ";" + tankNode + ";"));
    for (const QString &node : {flowNode, tankNode})
        QVERIFY(ValueFile::writeKey(confFile, "Set" + node, "2;0;"));
    QVERIFY(ValueFile::writeKey(confFile, flowNode, "Flow;"));
    QVERIFY(ValueFile::writeKey(confFile, tankNode, "Tank;"));
}

void TestReconnectChart::windowShownAgainAfterReconnectShowsItsCurves_data()
{
    QTest::addColumn<bool>("secondChannel");
    // Flow's window is in front; the operator looks at the Charts page and comes back.
    QTest::newRow("own curve, page switched") << false;
    // Flow's window also draws Temp; the operator goes to Temp's window and back.
    QTest::newRow("two channels, raised from behind") << true;
}

void TestReconnectChart::windowShownAgainAfterReconnectShowsItsCurves()
{
    QFETCH(bool, secondChannel);
    constexpr uint32_t FlowColour = 0x00FF00; // green
    constexpr uint32_t TempColour = 0xFFFF00; // cyan
    const QString node = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    storeChannel("Flow", FlowColour, PeerRegisterMap::HoldingS16, QString()); // 23.5
    if (secondChannel)
        storeChannel("Temp", TempColour, 20, "Flow;"); // 102.0
    QVERIFY(ValueFile::writeKey(KestrovaPaths::confFile(), "DEVICES", node + ";"));
    QVERIFY(ValueFile::writeKey(KestrovaPaths::confFile(), "Set" + node, "2;0;"));
    QVERIFY(ValueFile::writeKey(KestrovaPaths::confFile(), node, secondChannel ? "Flow;Temp;" : "Flow;"));

    ProgramRun run;
    QVERIFY(QTest::qWaitForWindowExposed(&run.mainWindow));
    QVERIFY2(seam.messages.isEmpty(), qPrintable(seam.messages.join('\n')));
    GraphWindow *window = run.views.graphWindow({0, 0});
    QVERIFY(window);
    const ChartModel &model = *window->chartModel();
    QCOMPARE(model.seriesCount(), secondChannel ? 2 : 1);
    const ChartSeries *flow = model.findSeriesByTitle("Flow");
    QVERIFY(flow);
    QTRY_VERIFY_WITH_TIMEOUT(flow->count() >= 3, 10000);

    peer->stop();
    const auto statusText = [&] { return run.mainWindow.commStatusBar()->panelText(1); };
    QTRY_COMPARE_WITH_TIMEOUT(statusText(), node + " : NO CONNECTION", 10000);
    QVERIFY(peer->restart());
    QTRY_VERIFY_WITH_TIMEOUT(statusText() != node + " : NO CONNECTION", 15000);
    const int countBack = flow->count();
    QTRY_VERIFY_WITH_TIMEOUT(flow->count() >= countBack + 3, 10000);

    // The window is shown again.
    if (secondChannel) {
        // As clicks in the groups tree do: Flow, Temp, and Flow again.
        run.mainWindow.bringGraphWindowToFront({0, 0});
        run.mainWindow.bringGraphWindowToFront({0, 1});
        QTRY_VERIFY(!window->isVisible());
        run.mainWindow.bringGraphWindowToFront({0, 0});
    } else {
        run.mainWindow.showPage(MainWindow::PageChartsIndex);
        QTRY_VERIFY(!window->isVisible());
        run.mainWindow.showPage(MainWindow::PageMainIndex);
    }
    QTRY_VERIFY(window->isVisible());
    window->chart()->replotNow();

    // The newest points lie inside the bottom axis' window, which spans seconds of
    // today, not one second of 1899; both axes still scale to the data.
    ChartView &chart = *window->chart();
    const ZoomWindow shown = chart.zoomWindow();
    QVERIFY2(shown.bottomMin <= flow->point(0).x && flow->last().x <= shown.bottomMax,
             qPrintable(QStringLiteral("bottom axis %1 to %2, points %3 to %4")
                            .arg(ChartTime::daysToText(shown.bottomMin), ChartTime::daysToText(shown.bottomMax),
                                 ChartTime::daysToText(flow->point(0).x), ChartTime::daysToText(flow->last().x))));
    QVERIFY((shown.bottomMax - shown.bottomMin) * SecondsPerDay > 2);
    QVERIFY(shown.leftMin <= 23.5 && 23.5 <= shown.leftMax);
    QVERIFY(chart.bottomAxisAutomatic());
    QVERIFY(chart.leftAxisAutomatic());

    // What the operator sees: the curves in the chart (the top one on the upper edge).
    QCustomPlot &plot = *chart.plot();
    const QImage picture = plot.grab().toImage();
    picture.save(work.filePath("chart.png"));
    QVERIFY(curvePixels(plot, picture, secondChannel ? TempColour : FlowColour) > 20);
    run.mainWindow.close();
}

void TestReconnectChart::deadNodeStaysInSightUntilBack()
{
    // Flow's node answers; Tank's node is down when the program starts.
    std::unique_ptr<ModbusPeer> tankPeer = ModbusPeer::startLibmodbusTcp();
    QVERIFY2(tankPeer && tankPeer->isReady(), "no second Modbus TCP peer");
    tankPeer->stop();
    const QString flowNode = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    const QString tankNode = QStringLiteral("127.0.0.1:%1").arg(tankPeer->port());
    storeFlowAndTank(flowNode, tankNode, tankPeer->port());
    if (QTest::currentTestFailed())
        return;

    ProgramRun run;
    QVERIFY(QTest::qWaitForWindowExposed(&run.mainWindow));
    const ChannelPosition tankAt{run.registry.portIndex(tankNode), 0};
    QVERIFY(tankAt.port >= 0);
    GraphWindow *tankWindow = run.views.graphWindow(tankAt);
    GraphWindow *flowWindow = run.views.graphWindow({run.registry.portIndex(flowNode), 0});
    QVERIFY(tankWindow && flowWindow);
    const ChartSeries *flow = flowWindow->chartModel()->findSeriesByTitle("Flow");
    const ChartSeries *tank = tankWindow->chartModel()->findSeriesByTitle("Tank");
    QVERIFY(flow && tank);
    const QString lost = tankNode + " : NO CONNECTION";
    const auto panelText = [&] { return run.mainWindow.commStatusBar()->panelText(1); };
    const auto tankRowValue = [&] {
        const ChannelList &list = *run.mainWindow.channelList();
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            if (list.topLevelItem(row)->text(0) == "Tank")
                return list.topLevelItem(row)->text(ChannelList::ValueColumn);
        return QStringLiteral("(no row)");
    };
    QTRY_COMPARE_WITH_TIMEOUT(panelText(), lost, 10000);

    // Flow's good answers and the clock's clearing of the panel do not wipe it out.
    const int flowBefore = flow->count();
    QTRY_VERIFY_WITH_TIMEOUT(flow->count() >= flowBefore + 12, 10000);
    QCOMPARE(panelText(), lost);
    QCOMPARE(tankRowValue(), QStringLiteral("NO CONNECTION"));
    run.mainWindow.bringGraphWindowToFront(tankAt);
    QTRY_VERIFY(tankWindow->isVisible());
    const auto *notice = tankWindow->findChild<QLabel *>("connectionNotice");
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), lost);
    QCOMPARE(tank->count(), 0);
    // Its empty chart's time axis shows today, not the last days of 1899.
    tankWindow->chart()->replotNow();
    const double today = ChartTime::dateTimeToDays(QDateTime::currentDateTime());
    const ZoomWindow shown = tankWindow->chart()->zoomWindow();
    QVERIFY2(shown.bottomMin > today - 1 && shown.bottomMax < today + 1,
             qPrintable(ChartTime::daysToText(shown.bottomMin) + " to " + ChartTime::daysToText(shown.bottomMax)));

    // The node comes back: its values come, and nothing says it is lost any more.
    QVERIFY(tankPeer->restart());
    QTRY_VERIFY_WITH_TIMEOUT(tank->count() >= 2, 20000);
    QVERIFY(!notice->isVisible());
    QCOMPARE(tankRowValue(), "23" + QLocale().decimalPoint() + "5");
    QTRY_VERIFY_WITH_TIMEOUT(!panelText().contains("NO CONNECTION"), 10000);
    run.mainWindow.close();
}

void TestReconnectChart::silentNodeStaysInSight()
{
    // Flow's node answers; Tank's takes the requests and never answers (a wrong unit id,
    // a gateway that drops the request).
    PeerOptions silent;
    silent.silent = true;
    std::unique_ptr<ModbusPeer> tankPeer = ModbusPeer::startLibmodbusTcp(silent);
    QVERIFY2(tankPeer && tankPeer->isReady(), "no silent Modbus TCP peer");
    const QString flowNode = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    const QString tankNode = QStringLiteral("127.0.0.1:%1").arg(tankPeer->port());
    storeFlowAndTank(flowNode, tankNode, tankPeer->port());
    if (QTest::currentTestFailed())
        return;

    ProgramRun run;
    QVERIFY(QTest::qWaitForWindowExposed(&run.mainWindow));
    const ChannelPosition tankAt{run.registry.portIndex(tankNode), 0};
    QVERIFY(tankAt.port >= 0);
    GraphWindow *tankWindow = run.views.graphWindow(tankAt);
    GraphWindow *flowWindow = run.views.graphWindow({run.registry.portIndex(flowNode), 0});
    QVERIFY(tankWindow && flowWindow);
    const ChartSeries *flow = flowWindow->chartModel()->findSeriesByTitle("Flow");
    QVERIFY(flow);
    const auto rowValue = [&](const QString &channel) {
        const ChannelList &list = *run.mainWindow.channelList();
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            if (list.topLevelItem(row)->text(0) == channel)
                return list.topLevelItem(row)->text(ChannelList::ValueColumn);
        return QStringLiteral("(no row)");
    };
    QTRY_COMPARE_WITH_TIMEOUT(rowValue("Tank"), QStringLiteral("TIMEOUT ERROR"), 10000);

    // Flow's good answers, which clear the message panel, leave it in Tank's row and window.
    const int flowBefore = flow->count();
    QTRY_VERIFY_WITH_TIMEOUT(flow->count() >= flowBefore + 12, 10000);
    QCOMPARE(rowValue("Tank"), QStringLiteral("TIMEOUT ERROR"));
    QCOMPARE(rowValue("Flow"), "23" + QLocale().decimalPoint() + "5");
    run.mainWindow.bringGraphWindowToFront(tankAt);
    QTRY_VERIFY(tankWindow->isVisible());
    const auto *notice = tankWindow->findChild<QLabel *>("connectionNotice");
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), QStringLiteral("Tank : TIMEOUT ERROR"));
    QVERIFY(!flowWindow->findChild<QLabel *>("connectionNotice")->isVisible());
    run.mainWindow.close();
}

QTEST_MAIN(TestReconnectChart)
#include "tst_reconnectchart.moc"
