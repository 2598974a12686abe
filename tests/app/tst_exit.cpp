#include "acquisition/polling/EngineReport.h"
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "app/ExitSequence.h"
#include "app/InstallExitAndWrite.h"
#include "app/MainWindow.h"
#include "app/OptionsDialog.h"
#include "channels/ChannelDialog.h"
#include "channels/RegisterWriteDialog.h"
#include "charts/windows/GraphWindow.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/ListKey.h"
#include "config/MessageSeam.h"
#include "tests/app/support/LoggedDataLines.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/TestChannel.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMutex>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

class AnsweringSeam final : public MessageSeam {
public:
    void show(const QString &caption, const QString &text) override { shown.append(caption + ": " + text); }
    bool ask(const QString &, const QString &) override { return false; }
    Answer askCancellable(const QString &caption, const QString &text, bool withNo) override
    {
        asked.append(QStringLiteral("%1: %2 (%3)").arg(caption, text, withNo ? "Yes/No/Cancel" : "OK/Cancel"));
        return answer;
    }
    Answer answer = Answer::Cancel;
    QStringList asked;
    QStringList shown;
};

class CountingReport final : public EngineReport {
public:
    void showChannelValue(const QString &, const QString &) override
    {
        QMutexLocker lock(&mutex);
        ++m_values;
    }
    void showCommMessage(const QString &) override {}
    void feedChartPoint(const QString &, ChannelPosition, const Sample &) override {}
    void reset()
    {
        QMutexLocker lock(&mutex);
        m_values = 0;
    }
    int values() const
    {
        QMutexLocker lock(&mutex);
        return m_values;
    }

private:
    mutable QMutex mutex;
    int m_values = 0;
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An exit that asks about the start-up channels, with its clock timer running
// and its tray icon watched.
struct WatchedExit {
    explicit WatchedExit(PortRegistry &registry) : sequence(registry, [] { return true; })
    {
        clockTimer.start(1000);
        sequence.setClockTimer(&clockTimer);
        sequence.setTrayIconHider([this] { trayHidden = true; });
    }

    QTimer clockTimer;
    ExitSequence sequence;
    bool trayHidden = false;
};

} // namespace

class TestExit : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void question_data();
    void question();
    void cancelKeepsEverythingRunning();
    void yesLeavesFilesByteForByte();
    void noRemovesDevicesAndSeriesLinesOnly();
    void noWithoutPortsWritesNothing();
    void noStopsAtAFileError();
    void pendingLinesReachTheDisk_data();
    void pendingLinesReachTheDisk();
    void mainWindowCloseAsksAndGraphWindowOpensWrite();
    void channelDialogOpensWritePresetFromItsChannel();

private:
    // A registered port with the given channel names; its worker stays parked.
    int addPort(const QString &portId, const QStringList &channels);
    void writeChannelFile(const QString &name, const QByteArray &content);
    QString channelFile(const QString &name) const { return *KestrovaPaths::channelFilePath(name); }

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<PortRegistry> registry;
    AnsweringSeam seam;
    CountingReport report;
};

void TestExit::init()
{
    QStandardPaths::setTestModeEnabled(true);
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    qputenv("KESTROVA_HOME", home->path().toLocal8Bit());
    QDir().mkpath(KestrovaPaths::channelsFolder());
    seam = {};
    MessageSeam::install(&seam);
    report.reset();
    registry = std::make_unique<PortRegistry>(&report);
}

void TestExit::cleanup()
{
    registry.reset();
    MessageSeam::install(nullptr);
    home.reset();
}

int TestExit::addPort(const QString &portId, const QStringList &channels)
{
    const int index = registry->registerPort(portId);
    for (int slot = 0; slot < channels.size(); ++slot) {
        registry->channelNames(index).append(channels.at(slot));
        registry->slot({index, slot}).channelName = channels.at(slot);
    }
    return index;
}

void TestExit::writeChannelFile(const QString &name, const QByteArray &content)
{
    writeBytes(channelFile(name), content);
}

void TestExit::question_data()
{
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<QString>("asked");

    QTest::newRow("option off") << false << "Kestrova: Are you sure to exit? (OK/Cancel)";
    QTest::newRow("option on") << true << "Kestrova: Load all data on startup? (Yes/No/Cancel)";
}

void TestExit::question()
{
    QFETCH(bool, autoSave);
    QFETCH(QString, asked);

    ExitSequence exitSequence(*registry, [autoSave] { return autoSave; });
    QVERIFY(!exitSequence.canClose());
    QCOMPARE(seam.asked, QStringList{asked});
}

void TestExit::cancelKeepsEverythingRunning()
{
    auto peer = ModbusPeer::startLibmodbusTcp();
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    const QString portId = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    const int port = addPort(portId, {"Level"});
    PortWorker &thread = *registry->worker(port);
    thread.setCommType(CommType::ModbusTcp);
    thread.createSocket();
    thread.setSocketAddress("127.0.0.1", quint16(peer->port()));
    thread.channelSlot(0).active.store(true);
    QVERIFY(thread.openPort());
    writeBytes(KestrovaPaths::confFile(), "DEVICES=" + portId.toLatin1() + ";\r\n");
    const QByteArray conf = fileBytes(KestrovaPaths::confFile());
    WatchedExit watched(*registry);
    seam.answer = MessageSeam::Answer::Cancel;

    QVERIFY(!watched.sequence.canClose());
    QVERIFY(watched.clockTimer.isActive());
    QVERIFY(thread.channelSlot(0).active.load());
    QVERIFY(thread.isPortOpen());
    QVERIFY(!watched.trayHidden);
    QCOMPARE(fileBytes(KestrovaPaths::confFile()), conf);
}

void TestExit::yesLeavesFilesByteForByte()
{
    const QByteArray conf = "DEVICES=ttyS3;\nttyS3=Flow;Level;\r\nSetttyS3=0;9600;8;0;0;0;\n";
    writeBytes(KestrovaPaths::confFile(), conf);
    const QByteArray flowFile = "ChannelName=Flow\nSeries=Flow;Level;\n";
    writeChannelFile("Flow", flowFile);
    const int port = addPort("ttyS3", {"Flow", "Level"});
    WatchedExit watched(*registry);
    seam.answer = MessageSeam::Answer::Yes;

    QVERIFY(watched.sequence.canClose());
    QCOMPARE(fileBytes(KestrovaPaths::confFile()), conf);
    QCOMPARE(fileBytes(channelFile("Flow")), flowFile);
    QVERIFY(!watched.clockTimer.isActive());
    QVERIFY(watched.trayHidden);
    QVERIFY(!registry->worker(port)->isRunning());
    QVERIFY(!registry->worker(port)->openPort()); // ended for good
}

void TestExit::noRemovesDevicesAndSeriesLinesOnly()
{
    writeBytes(KestrovaPaths::confFile(), "LeftMin=0\r\nDEVICES=ttyS3;ttyS4;\r\nttyS3=Flow;;\r\nttyS4=Level;\r\n"
                                          "SetttyS3=0;9600;8;0;0;0;\r\n");
    writeChannelFile("Flow", "ChannelName=Flow\r\nSeries=Flow;Level;\r\nGroupName=Boiler\r\n");
    writeChannelFile("Level", "series=Level;\r\nChannelName=Level\r\n");
    const QByteArray removedFile = "ChannelName=Gone\r\nSeries=Gone;\r\n";
    writeChannelFile("Gone", removedFile);
    // Port ttyS4 was never opened: its channel files are cleared all the same.
    addPort("ttyS3", {"Flow", ""});
    addPort("ttyS4", {"Level"});
    seam.answer = MessageSeam::Answer::No;

    ExitSequence exitSequence(*registry, [] { return true; });
    QVERIFY(exitSequence.canClose());

    QCOMPARE(fileBytes(KestrovaPaths::confFile()),
             QByteArray("LeftMin=0\r\nttyS3=Flow;;\r\nttyS4=Level;\r\nSetttyS3=0;9600;8;0;0;0;\r\n"));
    QCOMPARE(fileBytes(channelFile("Flow")), QByteArray("ChannelName=Flow\r\nGroupName=Boiler\r\n"));
    QCOMPARE(fileBytes(channelFile("Level")), QByteArray("ChannelName=Level\r\n"));
    QCOMPARE(fileBytes(channelFile("Gone")), removedFile);
    QVERIFY(seam.shown.isEmpty());
}

void TestExit::noWithoutPortsWritesNothing()
{
    const QByteArray conf = "DEVICES=ttyS3;\n";
    writeBytes(KestrovaPaths::confFile(), conf);
    seam.answer = MessageSeam::Answer::No;

    ExitSequence exitSequence(*registry, [] { return true; });
    QVERIFY(exitSequence.canClose());
    QCOMPARE(fileBytes(KestrovaPaths::confFile()), conf);
}

void TestExit::noStopsAtAFileError()
{
    const QByteArray conf = "DEVICES=ttyS3;\r\n";
    writeBytes(KestrovaPaths::confFile(), conf);
    const int port = addPort("ttyS3", {"Missing"});
    registry->slot({port, 0}).active.store(true);
    bool trayHidden = false;
    seam.answer = MessageSeam::Answer::No;

    ExitSequence exitSequence(*registry, [] { return true; });
    exitSequence.setTrayIconHider([&trayHidden] { trayHidden = true; });
    QVERIFY(!exitSequence.canClose());

    QCOMPARE(seam.shown.size(), 1);
    QVERIFY(seam.shown.first().startsWith("Error: Cannot open file"));
    QVERIFY(seam.shown.first().contains("Missing.chn"));
    QCOMPARE(fileBytes(KestrovaPaths::confFile()), conf);
    QVERIFY(!trayHidden);
    // The operator can close again and answer Yes.
    seam.answer = MessageSeam::Answer::Yes;
    QVERIFY(exitSequence.canClose());
}

void TestExit::pendingLinesReachTheDisk_data()
{
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<MessageSeam::Answer>("answer");

    QTest::newRow("OK") << false << MessageSeam::Answer::Yes;
    QTest::newRow("Yes") << true << MessageSeam::Answer::Yes;
    QTest::newRow("No") << true << MessageSeam::Answer::No;
}

void TestExit::pendingLinesReachTheDisk()
{
    QFETCH(bool, autoSave);
    QFETCH(MessageSeam::Answer, answer);

    auto peer = ModbusPeer::startLibmodbusTcp();
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    const QString portId = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    writeBytes(KestrovaPaths::confFile(), "DEVICES=" + portId.toLatin1() + ";\r\n");
    writeChannelFile("Level", "ChannelName=Level\r\n");
    const int port = addPort(portId, {"Level"});
    PortWorker &thread = *registry->worker(port);
    thread.setCommType(CommType::ModbusTcp);
    thread.createSocket();
    thread.setSocketAddress("127.0.0.1", quint16(peer->port()));

    TestChannel level;
    level.name = QStringLiteral("Level");
    level.offset = PeerRegisterMap::HoldingS16;
    level.readInterval = 50;
    level.responseTime = 10;
    level.timeOut = 300;
    level.directory = home->path();
    startTestChannel(thread, 0, level);
    thread.runningChannels = 1;
    QVERIFY(thread.openPort());
    QTRY_VERIFY_WITH_TIMEOUT(report.values() >= 10, 10000);
    // The first value went to disk at once, the rest wait for the batch.
    QVERIFY(loggedDataLines(home->path()).size() < report.values());

    seam.answer = answer;
    ExitSequence exitSequence(*registry, [autoSave] { return autoSave; });
    QVERIFY(exitSequence.canClose());

    const QStringList lines = loggedDataLines(home->path());
    QCOMPARE(lines.size(), report.values());
    for (const QString &line : lines) {
        QVERIFY2(line.endsWith(";23.5"), qPrintable(line));
        QVERIFY2(!line.section(';', 1, 1).startsWith("00000."), qPrintable(line));
    }
}

void TestExit::mainWindowCloseAsksAndGraphWindowOpensWrite()
{
    MainWindow mainWindow;
    const int port = addPort("ttyS5", {"Level"});
    PortWorker &thread = *registry->worker(port);
    thread.channelSlot(0).slaveId = 17;
    thread.channelSlot(0).offset = 12;
    mainWindow.setPortRegistry(registry.get());
    OptionsDialog formOptions;
    RegisterWriteDialog formWrite2Register(*registry);
    installExitAndWrite(mainWindow, *registry, formOptions, formWrite2Register, nullptr, nullptr);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));

    seam.answer = MessageSeam::Answer::Cancel;
    mainWindow.close();
    QVERIFY(mainWindow.isVisible());
    QCOMPARE(seam.asked, QStringList{"Kestrova: Are you sure to exit? (OK/Cancel)"});

    QAction *command = mainWindow.commandAction(MainCommand::WriteSingleRegister);
    QVERIFY(command->isVisible());
    command->trigger();
    QVERIFY(formWrite2Register.isVisible());
    formWrite2Register.hide();

    GraphWindow *window = mainWindow.createChannelGraphWindow("Level", {port, 0});
    QVERIFY(window);
    auto *writeButton = window->findChild<QToolButton *>("writeButton");
    QVERIFY(writeButton);
    QTRY_VERIFY(writeButton->isVisible());
    QTest::mouseClick(writeButton, Qt::LeftButton);
    QVERIFY(formWrite2Register.isVisible());
    QCOMPARE(formWrite2Register.slaveIdEdit()->text(), QStringLiteral("17"));
    QCOMPARE(formWrite2Register.addressEdit()->text(), QStringLiteral("12"));
    QCOMPARE(formWrite2Register.portCombo()->currentText(), QStringLiteral("ttyS5"));

    seam.answer = MessageSeam::Answer::Yes;
    mainWindow.close();
    QVERIFY(!mainWindow.isVisible());
    mainWindow.setPortRegistry(nullptr);
}

void TestExit::channelDialogOpensWritePresetFromItsChannel()
{
    MainWindow mainWindow;
    const int port = addPort("ttyS5", {"Other", "Level"});
    PortWorker &thread = *registry->worker(port);
    thread.setProtocol(SerialProtocol::Ascii);
    ChannelSlot &slot = thread.channelSlot(1);
    slot.comPort = "ttyS5";
    slot.commType = CommType::Serial;
    slot.slaveId = 17;
    slot.offset = 12;
    mainWindow.setPortRegistry(registry.get());
    OptionsDialog formOptions;
    RegisterWriteDialog formWrite2Register(*registry);
    ChannelDialog channelDialog(*registry);
    installExitAndWrite(mainWindow, *registry, formOptions, formWrite2Register, &channelDialog, nullptr);

    QAction *write = channelDialog.writeRegisterAction;
    QVERIFY(write);
    QCOMPARE(write->toolTip(), QStringLiteral("Write Single Register"));
    // A new channel has no port to borrow yet.
    channelDialog.prepareNewChannel();
    QVERIFY(!write->isEnabled());

    channelDialog.showChannelSettings(slot, {});
    QVERIFY(write->isEnabled());
    write->trigger();
    QVERIFY(formWrite2Register.isVisible());
    QCOMPARE(formWrite2Register.slaveIdEdit()->text(), QStringLiteral("17"));
    QCOMPARE(formWrite2Register.portCombo()->currentText(), QStringLiteral("ttyS5"));
    QCOMPARE(formWrite2Register.protocolGroup()->checkedId(), 1);

    formWrite2Register.hide();
    channelDialog.hide();
    mainWindow.setPortRegistry(nullptr);
}

QTEST_MAIN(TestExit)
#include "tst_exit.moc"
