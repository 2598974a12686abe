#include "tests/channels/support/ChannelBench.h"

#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "channels/ChannelController.h"
#include "channels/ChannelDialog.h"
#include "channels/ChannelDialogPages.h"
#include "channels/ColourSquare.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ChartSeries.h"
#include "charts/windows/GraphWindow.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/datalog/DataLogNames.h"
#include "tests/peers/TestPeers.h"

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

QString seconds(const char *whole, const char *fraction)
{
    return QString::fromLatin1(whole) + QLocale().decimalPoint() + QString::fromLatin1(fraction);
}

void writeText(const QString &path, const QByteArray &text)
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
    void channelOpenedFromItsFile_data();
    void channelOpenedFromItsFile();
    void stopAndRestartWithNewInterval();
    void coilCurvesAreDrawnAsSteps();
    void refusals_data();
    void refusals();
    void loadingPathRegistersWithoutStarting();
    void channelSettingsShowTheColoursItStartedWith();
};

void TestChannelStart::startsNewChannel()
{
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), qPrintable(bench.peer->errorText()));
    bench.fillChannel("Flow");
    bench.pressStart();

    QVERIFY(bench.seam.messages.isEmpty());
    QVERIFY(bench.seam.questions.isEmpty());
    QCOMPARE(bench.registry->ports(), QStringList{bench.node()});
    QCOMPARE(bench.registry->channelNames(0).list(), QStringList{"Flow"});
    QCOMPARE(bench.registry->devices(), QStringList{bench.node()});
    ChannelSlot &slot = bench.slot({0, 0});
    QVERIFY(slot.active.load());
    QCOMPARE(bench.thread(0).runningChannels.load(), 1);
    QVERIFY(bench.thread(0).isPortOpen());
    QCOMPARE(bench.thread(0).commType(), CommType::ModbusTcp);
    QCOMPARE(slot.readInterval, 100u);
    QCOMPARE(slot.folderNumber, 1);
    QCOMPARE(slot.decimalsIndex, 1);
    QVERIFY(!bench.dialog->isVisible());

    QCOMPARE(bench.views.rows, QStringList{"Flow"});
    QCOMPARE(bench.views.nodes.size(), 1);
    const FakeChannelViews::Node node = bench.views.nodes.begin().value();
    QCOMPARE(node.groupName, QStringLiteral("Plant"));
    QCOMPARE(node.channelName, QStringLiteral("Flow"));
    QCOMPARE(bench.controller->treeNode({0, 0}), bench.views.nodes.begin().key());
    QVERIFY(bench.views.titleAnimationStopped);
    GraphWindow *window = bench.views.graphWindow({0, 0});
    QVERIFY(window);
    QVERIFY(!window->isHidden());
    QCOMPARE(window->chartModel()->seriesCount(), 1);
    QCOMPARE(window->chartModel()->series(0)->title(), QStringLiteral("Flow"));
    QCOMPARE(window->chartModel()->series(0)->colour(), 0x0000FFu);
    QCOMPARE(slot.chartBindings(), (ChartBindingList{{"Flow", {0, 0}}}));

    const QString channelFile = bench.channelFile("Flow");
    QCOMPARE(ChannelBench::keys(channelFile), ChannelFileKeys);
    for (const char *zoomKey : {"LeftMin", "LeftMax", "BottomMin", "BottomMax"})
        QCOMPARE(ChannelBench::value(channelFile, zoomKey), QStringLiteral("0"));
    QCOMPARE(ChannelBench::value(channelFile, "ComPort"), bench.node());

    const QString conf = KestrovaPaths::confFile();
    QCOMPARE(ChannelBench::value(conf, setKey(bench.node())), QStringLiteral("2;0;"));
    QCOMPARE(ChannelBench::value(conf, bench.node()), QStringLiteral("Flow;"));
    QCOMPARE(ChannelBench::value(conf, "DEVICES"), bench.node() + ";");

    // The peer's register 0 holds 235: one decimal gives 23.5.
    QVERIFY(bench.waitForValue({0, 0}));
    slot.flushNow.store(true);
    const QString dataLog = dataLogFilePath(bench.logDir(), "Flow", 1, 1);
    const QByteArray expected = ';' + seconds("23", "5").toLocal8Bit();
    QDeadlineTimer deadline(10000);
    while (!ChannelBench::contents(dataLog).contains(expected) && !deadline.hasExpired())
        QTest::qWait(50);
    const QList<QByteArray> lines = ChannelBench::contents(dataLog).split('\n');
    QVERIFY2(lines.size() > 3, ChannelBench::contents(dataLog).constData());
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

    ChannelBench bench;
    QVERIFY2(bench.peerReady(), qPrintable(bench.peer->errorText()));
    const QString dir = bench.logDir();
    for (int folder = 1; folder <= existingFolders; ++folder) {
        for (const int file : {1, 2, 4})
            writeText(dataLogFilePath(dir, "Flow", folder, file), "old\r\n");
        writeText(dataLogFolderPath(dir, "Flow", folder) + "/notes.txt", "old\r\n");
    }
    bench.seam.answer = answer;
    bench.fillChannel("Flow");
    bench.pressStart();

    const int last = std::max(existingFolders, 1);
    if (existingFolders == 0) {
        QVERIFY(bench.seam.questions.isEmpty());
    } else {
        QCOMPARE(bench.seam.questions.size(), 1);
        QCOMPARE(bench.seam.questions.first().first, QStringLiteral("Warning"));
        QCOMPARE(bench.seam.questions.first().second,
                 "You will lost all data on the following directory: " + dataLogFolderPath(dir, "Flow", last)
                     + "\n\n Are you sure that you want to add this channel ?");
    }
    QVERIFY(!bench.dialog->isVisible());
    // The node stays registered either way.
    QCOMPARE(bench.registry->ports(), QStringList{bench.node()});
    QCOMPARE(bench.registry->channelNames(0).count(), started ? 1 : 0);
    if (!started) {
        QVERIFY(bench.views.rows.isEmpty());
        QCOMPARE(ChannelBench::contents(dataLogFilePath(dir, "Flow", last, 2)), QByteArray("old\r\n"));
        return;
    }
    QCOMPARE(bench.slot({0, 0}).folderNumber, last);
    if (existingFolders > 0) {
        // Deleted up to the first gap; the worker may have begun file 1 anew.
        QVERIFY(!ChannelBench::contents(dataLogFilePath(dir, "Flow", last, 1)).contains("old"));
        QVERIFY(!QFile::exists(dataLogFilePath(dir, "Flow", last, 2)));
        QCOMPARE(ChannelBench::contents(dataLogFilePath(dir, "Flow", last, 4)), QByteArray("old\r\n"));
        QVERIFY(QFile::exists(dataLogFolderPath(dir, "Flow", last) + "/notes.txt"));
    }
    if (existingFolders > 1)
        QCOMPARE(ChannelBench::contents(dataLogFilePath(dir, "Flow", 1, 2)), QByteArray("old\r\n"));
}

void TestChannelStart::channelOpenedFromItsFile_data()
{
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<int>("choice"); // 0 Continue, 1 Replace, 2 Cancel
    QTest::addColumn<bool>("answer"); // to the deleting question
    QTest::addColumn<QString>("outcome");

    QTest::newRow("Continue keeps every file") << true << 0 << true << "continued";
    QTest::newRow("Replace, then Yes") << true << 1 << true << "replaced";
    QTest::newRow("Replace, then No") << true << 1 << false << "declined";
    QTest::newRow("Cancel") << true << 2 << true << "cancelled";
    QTest::newRow("typed anew: only the deleting question") << false << 0 << true << "replaced";
}

void TestChannelStart::channelOpenedFromItsFile()
{
    QFETCH(bool, fromFile);
    QFETCH(int, choice);
    QFETCH(bool, answer);
    QFETCH(QString, outcome);

    ChannelBench bench;
    QVERIFY2(bench.peerReady(), qPrintable(bench.peer->errorText()));
    const QString dir = bench.logDir();
    // The logs of an earlier run: two records in each of the files 1 and 2.
    const QString point = QLocale().decimalPoint();
    for (const int file : {1, 2}) {
        const QString first = QString::number(2 * file - 2), second = QString::number(2 * file - 1);
        writeText(dataLogFilePath(dir, "Flow", 1, file),
                  ("Flow\r\nLevel\r\n1\r\n" + first + ";45000" + point + "5;1" + point + "5\r\n" + second
                   + ";45000" + point + "6;2" + point + "5\r\n")
                      .toLocal8Bit());
    }
    const QByteArray secondFile = ChannelBench::contents(dataLogFilePath(dir, "Flow", 1, 2));
    bench.fillChannel("Flow");
    QVERIFY(bench.dialog->saveToFile());
    if (fromFile)
        bench.openFromFile("Flow");
    else
        bench.fillChannel("Flow");
    QCOMPARE(bench.dialog->isOpenedFromFile(), fromFile);
    bench.seam.choice = choice;
    bench.seam.answer = answer;
    bench.pressStart();

    const QString folder = dataLogFolderPath(dir, "Flow", 1);
    const QString deleting = "You will lost all data on the following directory: " + folder
                             + "\n\n Are you sure that you want to add this channel ?";
    QStringList asked;
    for (const auto &question : std::as_const(bench.seam.questions))
        asked << question.second;
    if (fromFile) {
        QCOMPARE(bench.seam.choices, QList<QStringList>{QStringList({"Continue", "Replace", "Cancel"})});
        QVERIFY(asked.first().contains(QDir::toNativeSeparators(folder)));
        QCOMPARE(asked.mid(1), choice == 1 ? QStringList{deleting} : QStringList());
    } else {
        QVERIFY(bench.seam.choices.isEmpty());
        QCOMPARE(asked, QStringList{deleting});
    }

    const bool started = outcome == "continued" || outcome == "replaced";
    QCOMPARE(bench.registry->channelNames(0).count(), started ? 1 : 0);
    // Cancel leaves the dialog open for another name or folder; the No of the deleting question closes it.
    QCOMPARE(bench.dialog->isVisible(), outcome == "cancelled");
    if (!started) {
        QCOMPARE(ChannelBench::contents(dataLogFilePath(dir, "Flow", 1, 2)), secondFile);
        return;
    }
    if (outcome == "replaced") {
        QVERIFY(!QFile::exists(dataLogFilePath(dir, "Flow", 1, 2)));
        return;
    }
    // Continued: the old files stay and the next values go to file 3, numbered on.
    QCOMPARE(ChannelBench::contents(dataLogFilePath(dir, "Flow", 1, 2)), secondFile);
    QCOMPARE(bench.slot({0, 0}).folderNumber, 1);
    QVERIFY(bench.waitForValue({0, 0}));
    const QString third = dataLogFilePath(dir, "Flow", 1, 3);
    QTRY_VERIFY(QFile::exists(third));
    const QList<QByteArray> lines = ChannelBench::contents(third).split('\n');
    QVERIFY2(lines.size() > 3, ChannelBench::contents(third).constData());
    QVERIFY2(lines.at(3).startsWith("4;"), lines.at(3).constData());
}

void TestChannelStart::stopAndRestartWithNewInterval()
{
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), qPrintable(bench.peer->errorText()));
    bench.fillChannel("Flow");
    bench.pressStart();
    QVERIFY(bench.waitForValue({0, 0}));

    // The graph window's "Channel Settings" shows the running channel.
    QToolButton *settings = bench.views.graphWindow({0, 0})->findChild<QToolButton *>("settingsButton");
    QVERIFY(settings);
    settings->click();
    QVERIFY(bench.dialog->isVisible());
    QCOMPARE(bench.dialog->windowTitle(), QStringLiteral("Flow Settings"));
    QVERIFY(bench.dialog->stopLoggingAction->isEnabled());

    const QByteArray channelFileBefore = ChannelBench::contents(bench.channelFile("Flow"));
    const QByteArray confBefore = ChannelBench::contents(KestrovaPaths::confFile());
    bench.dialog->stopLoggingAction->trigger();
    QVERIFY(!bench.slot({0, 0}).active.load());
    QCOMPARE(bench.thread(0).runningChannels.load(), 0);
    QVERIFY(bench.thread(0).isPortOpen());
    QVERIFY(bench.dialog->startLoggingAction->isEnabled());
    QVERIFY(bench.dialog->channelPage()->group->isEnabled());
    QCOMPARE(ChannelBench::contents(bench.channelFile("Flow")), channelFileBefore);
    QCOMPARE(ChannelBench::contents(KestrovaPaths::confFile()), confBefore);

    bench.dialog->channelPage()->readIntervalEdit->setText(seconds("0", "250"));
    bench.dialog->startLoggingAction->trigger();
    QVERIFY(bench.seam.messages.isEmpty());
    QCOMPARE(bench.registry->channelNames(0).list(), QStringList{"Flow"});
    QVERIFY(bench.slot({0, 0}).active.load());
    QCOMPARE(bench.slot({0, 0}).readInterval, 250u);
    QCOMPARE(bench.thread(0).runningChannels.load(), 1);
    QCOMPARE(bench.views.windowsCreated, 1);
    QCOMPARE(bench.views.nodes.size(), 1);
    QCOMPARE(bench.views.rows, QStringList{"Flow"});
    // The channel list shows the edited interval at once.
    QCOMPARE(bench.views.rowUpdates, (QList<QPair<QString, uint32_t>>{{"Flow", 250u}}));
    QVERIFY(bench.dialog->isVisible());
    QVERIFY(!bench.dialog->channelPage()->group->isEnabled());
    QCOMPARE(ChannelBench::value(bench.channelFile("Flow"), "ReadInterval"), seconds("0", "250"));

    // Start Logging on the running channel changes nothing.
    bench.pressStart();
    QCOMPARE(bench.thread(0).runningChannels.load(), 1);
    QCOMPARE(bench.views.windowsCreated, 1);
}

void TestChannelStart::coilCurvesAreDrawnAsSteps()
{
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), qPrintable(bench.peer->errorText()));
    bench.fillChannel("Valve");
    bench.dialog->modbusPage()->functionCombo->setCurrentIndex(0); // Read Coils
    bench.pressStart();
    QVERIFY(bench.seam.messages.isEmpty());
    const ChartSeries *own = bench.views.graphWindow({0, 0})->chartModel()->series(0);
    QVERIFY(own->drawnAsSteps());

    // Edited into a register channel, its curve goes back to lines.
    bench.dialog->stopLoggingAction->trigger();
    bench.dialog->modbusPage()->functionCombo->setCurrentIndex(1);
    bench.dialog->startLoggingAction->trigger();
    QVERIFY(bench.seam.messages.isEmpty());
    QVERIFY(!own->drawnAsSteps());
}

void TestChannelStart::refusals_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");

    QTest::newRow("no name") << "name" << "" << "Warning" << "Please fill required parameters!";
    QTest::newRow("no offset") << "offset" << "" << "Warning" << "Please fill required parameters!";
    QTest::newRow("9 ms") << "interval" << seconds("0", "009") << "Warning" << "Min interval time is 10 msec!";
    QTest::newRow("name no file can have") << "name" << "a/b" << "Warning" << "must not contain \"/\"";
    QTest::newRow("malformed node") << "node" << "10.0.0.300:502" << "Warning" << "a.b.c.d:port";
    QTest::newRow("no file interval") << "fileInterval" << "" << "Warning" << "New File Interval";
    QTest::newRow("serial device that does not exist") << "serial" << "/dev/kestrova-no-such-port" << "Error"
                                                       << "/dev/kestrova-no-such-port does not exist!";
    QTest::newRow("slave id 260") << "slave" << "260" << "Warning" << "from 1 to 247";
    QTest::newRow("slave id 0") << "slave" << "0" << "Warning" << "from 1 to 247";
    QTest::newRow("offset 65536") << "offset" << "65536" << "Warning" << "from 0 to 65535";
    QTest::newRow("ASCII framing on Modbus TCP") << "asciiNode" << "" << "Warning" << "Modbus ASCII";
    QTest::newRow("name used on another port") << "otherPort" << "" << "Warning" << "already used on the port";
}

void TestChannelStart::refusals()
{
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QString, caption);
    QFETCH(QString, message);

    ChannelBench bench;
    QVERIFY2(bench.peerReady(), qPrintable(bench.peer->errorText()));
    if (control == "otherPort") {
        bench.fillChannel("Flow");
        bench.pressStart();
        QVERIFY(bench.seam.messages.isEmpty());
    }
    const QStringList portsBefore = bench.registry->ports();
    bench.fillChannel("Flow");
    ChannelPage *channel = bench.dialog->channelPage();
    ModbusPage *modbus = bench.dialog->modbusPage();
    if (control == "name")
        channel->channelNameEdit->setText(value);
    else if (control == "offset")
        modbus->offsetEdit->setText(value);
    else if (control == "slave")
        modbus->slaveIdEdit->setText(value);
    else if (control == "interval")
        channel->readIntervalEdit->setText(value);
    else if (control == "node")
        modbus->nodeEdit->setText(value);
    else if (control == "fileInterval")
        bench.dialog->loggingPage()->fileIntervalEdit->setText(value);
    else if (control == "serial") {
        modbus->setCommType(CommType::Serial);
        bench.dialog->selectPort(value);
    } else if (control == "asciiNode") {
        const int q = bench.registry->registerPort(bench.node());
        bench.thread(q).setProtocol(SerialProtocol::Ascii);
    } else if (control == "otherPort") {
        modbus->nodeEdit->setText(QStringLiteral("127.0.0.1:%1").arg(ModbusPeer::freeTcpPort()));
    }
    const QStringList portsNow = bench.registry->ports();
    bench.pressStart();

    QCOMPARE(bench.seam.messages.size(), 1);
    QCOMPARE(bench.seam.messages.first().first, caption);
    QVERIFY2(bench.seam.messages.first().second.contains(message), qPrintable(bench.seam.messages.first().second));
    // Nothing was registered on the way.
    QCOMPARE(bench.registry->ports(), portsNow);
    QCOMPARE(bench.views.rows.size(), portsBefore.isEmpty() ? 0 : 1);
    QCOMPARE(bench.views.windowsCreated, bench.views.rows.size());
    QVERIFY(bench.dialog->isVisible());
}

void TestChannelStart::loadingPathRegistersWithoutStarting()
{
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), qPrintable(bench.peer->errorText()));
    bench.fillChannel("Flow");
    ChannelFileFields fields = bench.dialog->dialogFields();

    QString problem;
    QVERIFY(!bench.controller->registerLoadedChannel(fields, &problem));
    QVERIFY(problem.contains("not registered"));

    const int q = bench.registry->registerPort(bench.node());
    bench.thread(q).createSocket();
    bench.thread(q).setSocketAddress("127.0.0.1", quint16(bench.peer->port()));
    const std::optional<ChannelPosition> position = bench.controller->registerLoadedChannel(fields, &problem);
    QVERIFY2(position, qPrintable(problem));
    QCOMPARE(*position, (ChannelPosition{q, 0}));
    QVERIFY(!bench.slot({q, 0}).active.load());
    QCOMPARE(bench.thread(q).runningChannels.load(), 1);
    QCOMPARE(bench.registry->devices(), QStringList{bench.node()});
    QCOMPARE(ChannelBench::value(KestrovaPaths::confFile(), "DEVICES"), bench.node() + ";");
    // Only DEVICES is written: no port list, no channel file.
    QCOMPARE(ChannelBench::value(KestrovaPaths::confFile(), bench.node()), QString());
    QVERIFY(!QFile::exists(bench.channelFile("Flow")));
    QCOMPARE(bench.views.rows, QStringList{"Flow"});
    QVERIFY(!bench.views.graphWindow({q, 0})->isHidden());
    QCOMPARE(bench.slot({q, 0}).chartBindings(), (ChartBindingList{{"Flow", {q, 0}}}));
    QVERIFY(!bench.views.titleAnimationStopped);

    // The same name twice would share a slot.
    QVERIFY(!bench.controller->registerLoadedChannel(fields, &problem));
    QCOMPARE(bench.registry->channelNames(q).count(), 1);

    // The loader's last steps: active, then the port.
    bench.slot({q, 0}).active.store(true);
    QVERIFY(bench.thread(q).openPort());
    QVERIFY(bench.waitForValue({q, 0}));
}

QTEST_MAIN(TestChannelStart)
void TestChannelStart::channelSettingsShowTheColoursItStartedWith()
{
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), qPrintable(bench.peer->errorText()));
    bench.fillChannel("Flow");
    const ChartColours chosen{0x00336699, 0x00FFFFFF, 0x00808080, 0x00800000};
    bench.dialog->chartPage()->channelColorSwatch->setColour(chosen.point);
    bench.dialog->chartPage()->backgroundColorSwatch->setColour(chosen.background);
    bench.dialog->chartPage()->gridColorSwatch->setColour(chosen.grid);
    bench.dialog->chartPage()->axisColorSwatch->setColour(chosen.axis);
    bench.pressStart();
    QCOMPARE(bench.views.graphWindow({0, 0})->chartModel()->series(0)->colour(), chosen.point);

    // The dialog forgets them for a new channel; the graph window's "Channel Settings" brings them back.
    bench.dialog->prepareNewChannel();
    QVERIFY(bench.dialog->chartColours() != chosen);
    bench.views.graphWindow({0, 0})->findChild<QToolButton *>("settingsButton")->click();
    QCOMPARE(bench.dialog->chartColours(), chosen);
    QCOMPARE(ChannelBench::value(bench.channelFile("Flow"), "GridColor"), QStringLiteral("clGray"));
}

#include "tst_channelstart.moc"
