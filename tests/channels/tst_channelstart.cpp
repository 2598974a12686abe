#include "TChannelBench.h"

#include "ChannelDialogPages.h"
#include "ConfIni.h"
#include "DataLog.h"
#include "KestrovaPaths.h"
#include "TAddNewDeviceForm.h"
#include "TChannelController.h"
#include "TChartModel.h"
#include "TChartSeries.h"
#include "TGraphForm.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"
#include "TestPeers.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QToolButton>

namespace {

const QStringList ChannelFileKeys = {
    "ChannelName", "GroupName",       "ReadInterval",    "ResponseTime", "TimeOut",        "CommType",
    "ComPort",     "SlaveId",         "Function",        "Offset",       "IOType",         "Directory",
    "PointColor",  "BackgroundColor", "GridColor",       "AxisColor",    "FormatFloat",    "NewFileInterval",
    "NewFolderInterval", "TitleName", "LogOnlyChanges",  "LeftMin",      "LeftMax",        "BottomMin",
    "BottomMax"};

QString Seconds(const char *whole, const char *fraction)
{
    return QString::fromLatin1(whole) + QLocale().decimalPoint() + QString::fromLatin1(fraction);
}

void WriteText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

class TestChannelStart : public QObject {
    Q_OBJECT

private slots:
    void startsNewChannel();
    void logFolderQuestion_data();
    void logFolderQuestion();
    void stopAndRestartWithNewInterval();
    void refusals_data();
    void refusals();
    void loadingPathRegistersWithoutStarting();
};

void TestChannelStart::startsNewChannel()
{
    TChannelBench bench;
    QVERIFY2(bench.PeerReady(), qPrintable(bench.Peer->errorText()));
    bench.FillChannel("Flow");
    bench.PressStart();

    QVERIFY(bench.Seam.Messages.isEmpty());
    QVERIFY(bench.Seam.Questions.isEmpty());
    QCOMPARE(bench.Registry->PortList, QStringList{bench.Node()});
    QCOMPARE(bench.Registry->ChannelNames[0].list(), QStringList{"Flow"});
    QCOMPARE(bench.Registry->DeviceList, QStringList{bench.Node()});
    TChannelSlot &slot = bench.Slot(0, 0);
    QVERIFY(slot.Active.load());
    QCOMPARE(bench.Thread(0).RunningChannels.load(), 1);
    QVERIFY(bench.Thread(0).IsPortOpen());
    QCOMPARE(bench.Thread(0).CommType.load(), 2);
    QCOMPARE(slot.ReadInterval, 100u);
    QCOMPARE(slot.FolderNumber, 1);
    QCOMPARE(slot.FormatFloat, QStringLiteral("1"));
    QVERIFY(!bench.Dialog->isVisible());

    QCOMPARE(bench.Views.Rows, QStringList{"Flow"});
    QCOMPARE(bench.Views.Nodes.size(), 1);
    const TFakeChannelViews::Node node = bench.Views.Nodes.begin().value();
    QCOMPARE(node.GroupName, QStringLiteral("Plant"));
    QCOMPARE(node.ChannelName, QStringLiteral("Flow"));
    QCOMPARE(bench.Controller->TreeNode(0, 0), bench.Views.Nodes.begin().key());
    QVERIFY(bench.Views.TitleAnimationStopped);
    TGraphForm *window = bench.Views.GraphWindow(0, 0);
    QVERIFY(window);
    QVERIFY(!window->isHidden());
    QCOMPARE(window->ChartModel()->SeriesCount(), 1);
    QCOMPARE(window->ChartModel()->Series(0)->Title(), QStringLiteral("Flow"));
    QCOMPARE(window->ChartModel()->Series(0)->Colour(), 0x0000FFu);
    QCOMPARE(slot.chartBindings(), (TSeriesInfoList{{"Flow", 0, 0}}));

    const QString channelFile = bench.ChannelFile("Flow");
    QCOMPARE(TChannelBench::Keys(channelFile), ChannelFileKeys);
    for (const char *zoomKey : {"LeftMin", "LeftMax", "BottomMin", "BottomMax"})
        QCOMPARE(TChannelBench::Value(channelFile, zoomKey), QStringLiteral("0"));
    QCOMPARE(TChannelBench::Value(channelFile, "ComPort"), bench.Node());

    const QString conf = KestrovaPaths::ConfFile();
    QCOMPARE(TChannelBench::Value(conf, SetKey(bench.Node())), QStringLiteral("2;0;"));
    QCOMPARE(TChannelBench::Value(conf, bench.Node()), QStringLiteral("Flow;"));
    QCOMPARE(TChannelBench::Value(conf, "DEVICES"), bench.Node() + ";");

    // The peer's register 0 holds 235: one decimal gives 23.5.
    QVERIFY(bench.WaitForValue(0, 0));
    slot.FlushNow.store(true);
    const QString dataLog = DataLogFilePath(bench.LogDir(), "Flow", 1, 1);
    const QByteArray expected = ';' + Seconds("23", "5").toLocal8Bit();
    QDeadlineTimer deadline(10000);
    while (!TChannelBench::Contents(dataLog).contains(expected) && !deadline.hasExpired())
        QTest::qWait(50);
    const QList<QByteArray> lines = TChannelBench::Contents(dataLog).split('\n');
    QVERIFY2(lines.size() > 3, TChannelBench::Contents(dataLog).constData());
    QCOMPARE(lines.at(0).trimmed(), QByteArray("Flow"));
    QVERIFY(lines.at(3).trimmed().endsWith(expected));
}

void TestChannelStart::logFolderQuestion_data()
{
    QTest::addColumn<int>("existingFolders");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("started");

    QTest::newRow("no folder: no question") << 0 << true << true;
    QTest::newRow("Flow_1 exists, Yes") << 1 << true << true;
    QTest::newRow("Flow_1 to Flow_3 exist, Yes") << 3 << true << true;
    QTest::newRow("Flow_1 to Flow_3 exist, No") << 3 << false << false;
}

void TestChannelStart::logFolderQuestion()
{
    QFETCH(int, existingFolders);
    QFETCH(bool, answer);
    QFETCH(bool, started);

    TChannelBench bench;
    QVERIFY2(bench.PeerReady(), qPrintable(bench.Peer->errorText()));
    const QString dir = bench.LogDir();
    for (int folder = 1; folder <= existingFolders; ++folder) {
        for (const int file : {1, 2, 4})
            WriteText(DataLogFilePath(dir, "Flow", folder, file), "old\r\n");
        WriteText(DataLogFolderPath(dir, "Flow", folder) + "/notes.txt", "old\r\n");
    }
    bench.Seam.Answer = answer;
    bench.FillChannel("Flow");
    bench.PressStart();

    const int last = std::max(existingFolders, 1);
    if (existingFolders == 0) {
        QVERIFY(bench.Seam.Questions.isEmpty());
    } else {
        QCOMPARE(bench.Seam.Questions.size(), 1);
        QCOMPARE(bench.Seam.Questions.first().first, QStringLiteral("Warning"));
        QCOMPARE(bench.Seam.Questions.first().second,
                 "You will lost all data on the following directory: " + DataLogFolderPath(dir, "Flow", last)
                     + "\n\n Are you sure that you want to add this channel ?");
    }
    QVERIFY(!bench.Dialog->isVisible());
    // The node stays registered either way.
    QCOMPARE(bench.Registry->PortList, QStringList{bench.Node()});
    QCOMPARE(bench.Registry->ChannelNames[0].count(), started ? 1 : 0);
    if (!started) {
        QVERIFY(bench.Views.Rows.isEmpty());
        QCOMPARE(TChannelBench::Contents(DataLogFilePath(dir, "Flow", last, 2)), QByteArray("old\r\n"));
        return;
    }
    QCOMPARE(bench.Slot(0, 0).FolderNumber, last);
    if (existingFolders > 0) {
        // Deleted up to the first gap; the worker may have begun file 1 anew.
        QVERIFY(!TChannelBench::Contents(DataLogFilePath(dir, "Flow", last, 1)).contains("old"));
        QVERIFY(!QFile::exists(DataLogFilePath(dir, "Flow", last, 2)));
        QCOMPARE(TChannelBench::Contents(DataLogFilePath(dir, "Flow", last, 4)), QByteArray("old\r\n"));
        QVERIFY(QFile::exists(DataLogFolderPath(dir, "Flow", last) + "/notes.txt"));
    }
    if (existingFolders > 1)
        QCOMPARE(TChannelBench::Contents(DataLogFilePath(dir, "Flow", 1, 2)), QByteArray("old\r\n"));
}

void TestChannelStart::stopAndRestartWithNewInterval()
{
    TChannelBench bench;
    QVERIFY2(bench.PeerReady(), qPrintable(bench.Peer->errorText()));
    bench.FillChannel("Flow");
    bench.PressStart();
    QVERIFY(bench.WaitForValue(0, 0));

    // The graph window's "Channel Settings" shows the running channel.
    QToolButton *settings = bench.Views.GraphWindow(0, 0)->findChild<QToolButton *>("SpeedButton1");
    QVERIFY(settings);
    settings->click();
    QVERIFY(bench.Dialog->isVisible());
    QCOMPARE(bench.Dialog->windowTitle(), QStringLiteral("Flow Settings"));
    QVERIFY(bench.Dialog->StopLogging_Action->isEnabled());

    const QByteArray channelFileBefore = TChannelBench::Contents(bench.ChannelFile("Flow"));
    const QByteArray confBefore = TChannelBench::Contents(KestrovaPaths::ConfFile());
    bench.Dialog->StopLogging_Action->trigger();
    QVERIFY(!bench.Slot(0, 0).Active.load());
    QCOMPARE(bench.Thread(0).RunningChannels.load(), 0);
    QVERIFY(bench.Thread(0).IsPortOpen());
    QVERIFY(bench.Dialog->StartLogging_Action->isEnabled());
    QVERIFY(bench.Dialog->ChannelPage()->Group->isEnabled());
    QCOMPARE(TChannelBench::Contents(bench.ChannelFile("Flow")), channelFileBefore);
    QCOMPARE(TChannelBench::Contents(KestrovaPaths::ConfFile()), confBefore);

    bench.Dialog->ChannelPage()->ReadInterval_Edit->setText(Seconds("0", "250"));
    bench.Dialog->StartLogging_Action->trigger();
    QVERIFY(bench.Seam.Messages.isEmpty());
    QCOMPARE(bench.Registry->ChannelNames[0].list(), QStringList{"Flow"});
    QVERIFY(bench.Slot(0, 0).Active.load());
    QCOMPARE(bench.Slot(0, 0).ReadInterval, 250u);
    QCOMPARE(bench.Thread(0).RunningChannels.load(), 1);
    QCOMPARE(bench.Views.WindowsCreated, 1);
    QCOMPARE(bench.Views.Nodes.size(), 1);
    QCOMPARE(bench.Views.Rows, QStringList{"Flow"});
    QVERIFY(bench.Dialog->isVisible());
    QVERIFY(!bench.Dialog->ChannelPage()->Group->isEnabled());
    QCOMPARE(TChannelBench::Value(bench.ChannelFile("Flow"), "ReadInterval"), Seconds("0", "250"));

    // Start Logging on the running channel changes nothing.
    bench.PressStart();
    QCOMPARE(bench.Thread(0).RunningChannels.load(), 1);
    QCOMPARE(bench.Views.WindowsCreated, 1);
}

void TestChannelStart::refusals_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");

    QTest::newRow("no name") << "name" << "" << "Warning" << "Please fill required parameters!";
    QTest::newRow("no offset") << "offset" << "" << "Warning" << "Please fill required parameters!";
    QTest::newRow("9 ms") << "interval" << Seconds("0", "009") << "Warning" << "Min interval time is 10 msec!";
    QTest::newRow("name no file can have") << "name" << "a/b" << "Warning" << "must not contain \"/\"";
    QTest::newRow("malformed node") << "node" << "10.0.0.300:502" << "Warning" << "a.b.c.d:port";
    QTest::newRow("no file interval") << "fileInterval" << "" << "Warning" << "New File Interval";
    QTest::newRow("serial port that cannot be opened") << "serial" << "/dev/kestrova-no-such-port" << "Error"
                                                       << "/dev/kestrova-no-such-port is using by another application!";
    QTest::newRow("ASCII framing on Modbus TCP") << "asciiNode" << "" << "Warning" << "Modbus ASCII";
    QTest::newRow("name used on another port") << "otherPort" << "" << "Warning" << "already used on the port";
}

void TestChannelStart::refusals()
{
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, caption);
    QFETCH(QString, message);

    TChannelBench bench;
    QVERIFY2(bench.PeerReady(), qPrintable(bench.Peer->errorText()));
    if (control == "otherPort") {
        bench.FillChannel("Flow");
        bench.PressStart();
        QVERIFY(bench.Seam.Messages.isEmpty());
    }
    const QStringList portsBefore = bench.Registry->PortList;
    bench.FillChannel("Flow");
    TChannelPage *channel = bench.Dialog->ChannelPage();
    TModbusPage *modbus = bench.Dialog->ModbusPage();
    if (control == "name")
        channel->ChannelName_Edit->setText(value);
    else if (control == "offset")
        modbus->Offset_Edit->setText(value);
    else if (control == "interval")
        channel->ReadInterval_Edit->setText(value);
    else if (control == "node")
        modbus->ComboBox1->setText(value);
    else if (control == "fileInterval")
        bench.Dialog->LoggingPage()->EditFileInterval->setText(value);
    else if (control == "serial") {
        modbus->SetCommType(0);
        bench.Dialog->SelectPort(value);
    } else if (control == "asciiNode") {
        const int q = bench.Registry->RegisterPort(bench.Node());
        bench.Thread(q).Protocol.store(1);
    } else if (control == "otherPort") {
        modbus->ComboBox1->setText(QStringLiteral("127.0.0.1:%1").arg(TModbusPeer::FreeTcpPort()));
    }
    const QStringList portsNow = bench.Registry->PortList;
    bench.PressStart();

    QCOMPARE(bench.Seam.Messages.size(), 1);
    QCOMPARE(bench.Seam.Messages.first().first, caption);
    QVERIFY2(bench.Seam.Messages.first().second.contains(message), qPrintable(bench.Seam.Messages.first().second));
    // Nothing was registered on the way.
    QCOMPARE(bench.Registry->PortList, portsNow);
    QCOMPARE(bench.Views.Rows.size(), portsBefore.isEmpty() ? 0 : 1);
    QCOMPARE(bench.Views.WindowsCreated, bench.Views.Rows.size());
    QVERIFY(bench.Dialog->isVisible());
}

void TestChannelStart::loadingPathRegistersWithoutStarting()
{
    TChannelBench bench;
    QVERIFY2(bench.PeerReady(), qPrintable(bench.Peer->errorText()));
    bench.FillChannel("Flow");
    ChannelFileFields fields = bench.Dialog->DialogFields();

    QString problem;
    QVERIFY(!bench.Controller->RegisterLoadedChannel(fields, &problem));
    QVERIFY(problem.contains("not registered"));

    const int q = bench.Registry->RegisterPort(bench.Node());
    bench.Thread(q).CreateSocket();
    bench.Thread(q).SetSocketAddress("127.0.0.1", quint16(bench.Peer->port()));
    const std::optional<TChannelPosition> position = bench.Controller->RegisterLoadedChannel(fields, &problem);
    QVERIFY2(position, qPrintable(problem));
    QCOMPARE(*position, (TChannelPosition{q, 0}));
    QVERIFY(!bench.Slot(q, 0).Active.load());
    QCOMPARE(bench.Thread(q).RunningChannels.load(), 1);
    QCOMPARE(bench.Registry->DeviceList, QStringList{bench.Node()});
    QCOMPARE(TChannelBench::Value(KestrovaPaths::ConfFile(), "DEVICES"), bench.Node() + ";");
    // Only DEVICES is written: no port list, no channel file.
    QCOMPARE(TChannelBench::Value(KestrovaPaths::ConfFile(), bench.Node()), QString());
    QVERIFY(!QFile::exists(bench.ChannelFile("Flow")));
    QCOMPARE(bench.Views.Rows, QStringList{"Flow"});
    QVERIFY(!bench.Views.GraphWindow(q, 0)->isHidden());
    QCOMPARE(bench.Slot(q, 0).chartBindings(), (TSeriesInfoList{{"Flow", q, 0}}));
    QVERIFY(!bench.Views.TitleAnimationStopped);

    // The same name twice would share a slot.
    QVERIFY(!bench.Controller->RegisterLoadedChannel(fields, &problem));
    QCOMPARE(bench.Registry->ChannelNames[q].count(), 1);

    // The loader's last steps: Active, then the port.
    bench.Slot(q, 0).Active.store(true);
    QVERIFY(bench.Thread(q).OpenPort());
    QVERIFY(bench.WaitForValue(q, 0));
}

QTEST_MAIN(TestChannelStart)
#include "tst_channelstart.moc"
