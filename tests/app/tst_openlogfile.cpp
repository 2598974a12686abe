// Stored logs come back on the Charts page: "Open Log File" on the main
// window's top bar brings the page, the options' "Open file" / "Open folders"
// decide what Import reads, and the logs a polling channel wrote open as the
// very curve its graph window showed.
#include "acquisition/logs/DataLog.h"
#include "acquisition/polling/ChannelNameList.h"
#include "acquisition/polling/PortWorker.h"
#include "app/InstallChartsPage.h"
#include "app/MainWindow.h"
#include "app/OptionsDialog.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ChartSeries.h"
#include "charts/windows/ChartsPage.h"
#include "charts/windows/GraphWindow.h"
#include "config/MessageSeam.h"
#include "config/datalog/DataLogNames.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/TestChannel.h"

#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

class KeepingSeam final : public MessageSeam {
public:
    KeepingSeam() { MessageSeam::install(this); }
    ~KeepingSeam() override { MessageSeam::install(nullptr); }
    void show(const QString &caption, const QString &text) override { messages << caption + ": " + text; }
    bool ask(const QString &, const QString &) override { return false; }
    QStringList messages;
};

void writeLog(const QString &path, const QString &title, double firstTime, int records)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write((title + "\r\n\r\n0\r\n").toLocal8Bit());
    for (int i = 0; i < records; ++i)
        file.write(QStringLiteral("%1;%2;%3\r\n").arg(i).arg(firstTime + i / 86400.0, 0, 'f', 10).arg(i).toLatin1());
}

} // namespace

class TestOpenLogFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openLogFileBringsTheChartsPage();
    void optionsChooseFileOrRun();
    void engineLogsOpenAsTheGraphWindowCurve();

private:
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<KeepingSeam> seam;
    QByteArray previousHome;
};

void TestOpenLogFile::init()
{
    home = std::make_unique<QTemporaryDir>();
    previousHome = qgetenv("KESTROVA_HOME");
    qputenv("KESTROVA_HOME", home->path().toLocal8Bit());
    seam = std::make_unique<KeepingSeam>();
}

void TestOpenLogFile::cleanup()
{
    seam.reset();
    qputenv("KESTROVA_HOME", previousHome);
    home.reset();
}

void TestOpenLogFile::openLogFileBringsTheChartsPage()
{
    MainWindow window;
    OptionsDialog options;
    ChartsPage page;
    auto *openLogFile = window.findChild<QToolButton *>(QStringLiteral("openLogFileButton"));
    QVERIFY(openLogFile);
    window.show();
    QVERIFY(!openLogFile->isVisible());
    installChartsPage(window, page, options);
    QVERIFY(openLogFile->isVisible());
    QCOMPARE(openLogFile->text(), QStringLiteral("Open Log File"));
    QVERIFY(!page.isVisible());
    openLogFile->click();
    QCOMPARE(window.currentPage(), MainWindow::PageChartsIndex);
    QVERIFY(page.isVisible());
    QVERIFY(page.importButton()->isVisible());
}

void TestOpenLogFile::optionsChooseFileOrRun()
{
    MainWindow window;
    OptionsDialog options;
    ChartsPage page;
    installChartsPage(window, page, options);
    const QString log = home->filePath(QStringLiteral("Log/Tank_1/Tank_1.txt"));
    writeLog(log, QStringLiteral("Tank"), 45000, 3);
    writeLog(home->filePath(QStringLiteral("Log/Tank_2/Tank_1.txt")), QStringLiteral("Tank"), 45001, 4);

    options.openFileButton()->setChecked(true);
    page.openFile(log);
    QCOMPARE(page.chartModel()->series(0)->count(), 3);

    page.chartModel()->clear();
    options.openFoldersButton()->setChecked(true);
    page.openFile(log);
    // The two files lie a day apart: the curve breaks between them.
    const ChartSeries &run = *page.chartModel()->series(0);
    QCOMPARE(run.count(), 8);
    QVERIFY(run.point(3).isNull);
    QCOMPARE(seam->messages, QStringList());
}

void TestOpenLogFile::engineLogsOpenAsTheGraphWindowCurve()
{
    const std::unique_ptr<ModbusPeer> peer = ModbusPeer::startLibmodbusTcp();
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    MainWindow window;
    GraphWindow *graph = window.createChannelGraphWindow(QStringLiteral("Flow"), {0, 0});
    ChannelNameList names;
    names.assign({QStringLiteral("Flow")});
    PortWorker worker(&window);
    worker.setChannelCountSource(names.countSource());
    worker.runningChannels = 1;
    worker.setCommType(CommType::ModbusTcp);
    worker.setProtocol(SerialProtocol::Rtu);
    worker.createSocket();
    worker.setSocketAddress(QStringLiteral("127.0.0.1"), quint16(peer->port()));

    TestChannel channel;
    channel.offset = PeerRegisterMap::HoldingFlow;
    channel.readInterval = 30;
    channel.directory = home->filePath(QStringLiteral("Log"));
    startTestChannel(worker, 0, channel);
    worker.channelSlot(0).setChartBindings({ChartBinding{QStringLiteral("Flow"), {0, 0}}});
    QVERIFY(worker.openPort());
    QTRY_VERIFY_WITH_TIMEOUT(graph->chartModel()->seriesCount() == 1 && graph->chartModel()->series(0)->count() >= 10,
                             10000);
    QVERIFY(worker.closePort());
    QVERIFY(flushPendingLog(worker.channelSlot(0)));
    QTest::qWait(50); // the last points carried over to the window

    ChartsPage page;
    page.openSingleLog(dataLogFilePath(channel.directory, QStringLiteral("Flow"), 1, 1));
    QCOMPARE(seam->messages, QStringList());
    QCOMPARE(page.chartModel()->seriesCount(), 1);
    const ChartSeries *shown = graph->chartModel()->series(0);
    const ChartSeries *opened = page.chartModel()->series(0);
    QCOMPARE(opened->title(), QStringLiteral("Flow"));
    QCOMPARE(opened->count(), shown->count());
    for (int i = 0; i < shown->count(); ++i) {
        // The log keeps ten decimals of a day: well below a millisecond.
        QVERIFY2(qAbs(opened->point(i).x - shown->point(i).x) <= 1e-10, qPrintable(QString::number(i)));
        QCOMPARE(opened->point(i).y, shown->point(i).y);
    }
    QCOMPARE(opened->point(0).y, 23.5);
}

QTEST_MAIN(TestOpenLogFile)
#include "tst_openlogfile.moc"
