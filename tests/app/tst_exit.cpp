#include "ConfIni.h"
#include "InstallExitAndWrite.h"
#include "KestrovaPaths.h"
#include "ListKey.h"
#include "LoggedDataLines.h"
#include "PeerRegisterMap.h"
#include "TEngineReport.h"
#include "TAddNewDeviceForm.h"
#include "TExitSequence.h"
#include "TFormOptions.h"
#include "TFormWrite2Register.h"
#include "TGraphForm.h"
#include "TMainForm.h"
#include "TMessageSeam.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"
#include "TestChannel.h"
#include "TestPeers.h"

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

class AnsweringSeam final : public TMessageSeam {
public:
    void Show(const QString &caption, const QString &text) override { shown.append(caption + ": " + text); }
    bool Ask(const QString &, const QString &) override { return false; }
    Answer AskCancellable(const QString &caption, const QString &text, bool withNo) override
    {
        asked.append(QStringLiteral("%1: %2 (%3)").arg(caption, text, withNo ? "Yes/No/Cancel" : "OK/Cancel"));
        return answer;
    }
    Answer answer = Answer::Cancel;
    QStringList asked;
    QStringList shown;
};

class CountingReport final : public TEngineReport {
public:
    void ShowChannelValue(const QString &, const QString &) override
    {
        QMutexLocker lock(&mutex);
        ++values;
    }
    void ShowCommMessage(const QString &) override {}
    void FeedChartPoint(const QString &, int, int, double, double, const QString &, uint32_t) override {}
    void Reset()
    {
        QMutexLocker lock(&mutex);
        values = 0;
    }
    int Values() const
    {
        QMutexLocker lock(&mutex);
        return values;
    }

private:
    mutable QMutex mutex;
    int values = 0;
};

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An exit that asks about the start-up channels, with its clock timer running
// and its tray icon watched.
struct WatchedExit {
    explicit WatchedExit(TPortRegistry &registry) : sequence(registry, [] { return true; })
    {
        timer1.start(1000);
        sequence.SetTimer1(&timer1);
        sequence.SetTrayIconHider([this] { trayHidden = true; });
    }

    QTimer timer1;
    TExitSequence sequence;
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
    int AddPort(const QString &portId, const QStringList &channels);
    void WriteChannelFile(const QString &name, const QByteArray &content);
    QString ChannelFile(const QString &name) const { return *KestrovaPaths::ChannelFilePath(name); }

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<TPortRegistry> registry;
    AnsweringSeam seam;
    CountingReport report;
};

void TestExit::init()
{
    QStandardPaths::setTestModeEnabled(true);
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    qputenv("KESTROVA_HOME", home->path().toLocal8Bit());
    QDir().mkpath(KestrovaPaths::ChannelsFolder());
    seam = {};
    TMessageSeam::Install(&seam);
    report.Reset();
    registry = std::make_unique<TPortRegistry>(&report);
}

void TestExit::cleanup()
{
    registry.reset();
    TMessageSeam::Install(nullptr);
    home.reset();
}

int TestExit::AddPort(const QString &portId, const QStringList &channels)
{
    const int index = registry->RegisterPort(portId);
    for (int slot = 0; slot < channels.size(); ++slot) {
        registry->ChannelNames[index].append(channels.at(slot));
        registry->ThreadTable[index]->Slots[slot].ChannelName = channels.at(slot);
    }
    return index;
}

void TestExit::WriteChannelFile(const QString &name, const QByteArray &content)
{
    WriteBytes(ChannelFile(name), content);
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

    TExitSequence exitSequence(*registry, [autoSave] { return autoSave; });
    QVERIFY(!exitSequence.FormCloseQuery());
    QCOMPARE(seam.asked, QStringList{asked});
}

void TestExit::cancelKeepsEverythingRunning()
{
    auto peer = TModbusPeer::startLibmodbusTcp();
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    const QString portId = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    const int port = AddPort(portId, {"Level"});
    TSeriThread &thread = *registry->ThreadTable[port];
    thread.CommType = 2;
    thread.CreateSocket();
    thread.SetSocketAddress("127.0.0.1", quint16(peer->port()));
    thread.Slots[0].Active.store(true);
    QVERIFY(thread.OpenPort());
    WriteBytes(KestrovaPaths::ConfFile(), "DEVICES=" + portId.toLatin1() + ";\r\n");
    const QByteArray conf = FileBytes(KestrovaPaths::ConfFile());
    WatchedExit watched(*registry);
    seam.answer = TMessageSeam::Answer::Cancel;

    QVERIFY(!watched.sequence.FormCloseQuery());
    QVERIFY(watched.timer1.isActive());
    QVERIFY(thread.Slots[0].Active.load());
    QVERIFY(thread.IsPortOpen());
    QVERIFY(!watched.trayHidden);
    QCOMPARE(FileBytes(KestrovaPaths::ConfFile()), conf);
}

void TestExit::yesLeavesFilesByteForByte()
{
    const QByteArray conf = "DEVICES=ttyS3;\nttyS3=Flow;Level;\r\nSetttyS3=0;9600;8;0;0;0;\n";
    WriteBytes(KestrovaPaths::ConfFile(), conf);
    const QByteArray flowFile = "ChannelName=Flow\nSeries=Flow;Level;\n";
    WriteChannelFile("Flow", flowFile);
    const int port = AddPort("ttyS3", {"Flow", "Level"});
    WatchedExit watched(*registry);
    seam.answer = TMessageSeam::Answer::Yes;

    QVERIFY(watched.sequence.FormCloseQuery());
    QCOMPARE(FileBytes(KestrovaPaths::ConfFile()), conf);
    QCOMPARE(FileBytes(ChannelFile("Flow")), flowFile);
    QVERIFY(!watched.timer1.isActive());
    QVERIFY(watched.trayHidden);
    QVERIFY(!registry->ThreadTable[port]->isRunning());
    QVERIFY(!registry->ThreadTable[port]->OpenPort()); // ended for good
}

void TestExit::noRemovesDevicesAndSeriesLinesOnly()
{
    WriteBytes(KestrovaPaths::ConfFile(), "LeftMin=0\r\nDEVICES=ttyS3;ttyS4;\r\nttyS3=Flow;;\r\nttyS4=Level;\r\n"
                                          "SetttyS3=0;9600;8;0;0;0;\r\n");
    WriteChannelFile("Flow", "ChannelName=Flow\r\nSeries=Flow;Level;\r\nGroupName=Boiler\r\n");
    WriteChannelFile("Level", "series=Level;\r\nChannelName=Level\r\n");
    const QByteArray removedFile = "ChannelName=Gone\r\nSeries=Gone;\r\n";
    WriteChannelFile("Gone", removedFile);
    // Port ttyS4 was never opened: its channel files are cleared all the same.
    AddPort("ttyS3", {"Flow", ""});
    AddPort("ttyS4", {"Level"});
    seam.answer = TMessageSeam::Answer::No;

    TExitSequence exitSequence(*registry, [] { return true; });
    QVERIFY(exitSequence.FormCloseQuery());

    QCOMPARE(FileBytes(KestrovaPaths::ConfFile()),
             QByteArray("LeftMin=0\r\nttyS3=Flow;;\r\nttyS4=Level;\r\nSetttyS3=0;9600;8;0;0;0;\r\n"));
    QCOMPARE(FileBytes(ChannelFile("Flow")), QByteArray("ChannelName=Flow\r\nGroupName=Boiler\r\n"));
    QCOMPARE(FileBytes(ChannelFile("Level")), QByteArray("ChannelName=Level\r\n"));
    QCOMPARE(FileBytes(ChannelFile("Gone")), removedFile);
    QVERIFY(seam.shown.isEmpty());
}

void TestExit::noWithoutPortsWritesNothing()
{
    const QByteArray conf = "DEVICES=ttyS3;\n";
    WriteBytes(KestrovaPaths::ConfFile(), conf);
    seam.answer = TMessageSeam::Answer::No;

    TExitSequence exitSequence(*registry, [] { return true; });
    QVERIFY(exitSequence.FormCloseQuery());
    QCOMPARE(FileBytes(KestrovaPaths::ConfFile()), conf);
}

void TestExit::noStopsAtAFileError()
{
    const QByteArray conf = "DEVICES=ttyS3;\r\n";
    WriteBytes(KestrovaPaths::ConfFile(), conf);
    const int port = AddPort("ttyS3", {"Missing"});
    registry->ThreadTable[port]->Slots[0].Active.store(true);
    bool trayHidden = false;
    seam.answer = TMessageSeam::Answer::No;

    TExitSequence exitSequence(*registry, [] { return true; });
    exitSequence.SetTrayIconHider([&trayHidden] { trayHidden = true; });
    QVERIFY(!exitSequence.FormCloseQuery());

    QCOMPARE(seam.shown.size(), 1);
    QVERIFY(seam.shown.first().startsWith("Error: Cannot open file"));
    QVERIFY(seam.shown.first().contains("Missing.chn"));
    QCOMPARE(FileBytes(KestrovaPaths::ConfFile()), conf);
    QVERIFY(!trayHidden);
    // The operator can close again and answer Yes.
    seam.answer = TMessageSeam::Answer::Yes;
    QVERIFY(exitSequence.FormCloseQuery());
}

void TestExit::pendingLinesReachTheDisk_data()
{
    QTest::addColumn<bool>("autoSave");
    QTest::addColumn<TMessageSeam::Answer>("answer");

    QTest::newRow("OK") << false << TMessageSeam::Answer::Yes;
    QTest::newRow("Yes") << true << TMessageSeam::Answer::Yes;
    QTest::newRow("No") << true << TMessageSeam::Answer::No;
}

void TestExit::pendingLinesReachTheDisk()
{
    QFETCH(bool, autoSave);
    QFETCH(TMessageSeam::Answer, answer);

    auto peer = TModbusPeer::startLibmodbusTcp();
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    const QString portId = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    WriteBytes(KestrovaPaths::ConfFile(), "DEVICES=" + portId.toLatin1() + ";\r\n");
    WriteChannelFile("Level", "ChannelName=Level\r\n");
    const int port = AddPort(portId, {"Level"});
    TSeriThread &thread = *registry->ThreadTable[port];
    thread.CommType = 2;
    thread.CreateSocket();
    thread.SetSocketAddress("127.0.0.1", quint16(peer->port()));

    TTestChannel level;
    level.Name = QStringLiteral("Level");
    level.Offset = PeerRegisterMap::kHoldingS16;
    level.ReadInterval = 50;
    level.ResponseTime = 10;
    level.TimeOut = 300;
    level.Directory = home->path();
    StartTestChannel(thread, 0, level);
    thread.RunningChannels = 1;
    QVERIFY(thread.OpenPort());
    QTRY_VERIFY_WITH_TIMEOUT(report.Values() >= 10, 10000);
    // The first value went to disk at once, the rest wait for the batch.
    QVERIFY(LoggedDataLines(home->path()).size() < report.Values());

    seam.answer = answer;
    TExitSequence exitSequence(*registry, [autoSave] { return autoSave; });
    QVERIFY(exitSequence.FormCloseQuery());

    const QStringList lines = LoggedDataLines(home->path());
    QCOMPARE(lines.size(), report.Values());
    for (const QString &line : lines) {
        QVERIFY2(line.endsWith(";23.5"), qPrintable(line));
        QVERIFY2(!line.section(';', 1, 1).startsWith("00000."), qPrintable(line));
    }
}

void TestExit::mainWindowCloseAsksAndGraphWindowOpensWrite()
{
    TMainForm mainForm;
    const int port = AddPort("ttyS5", {"Level"});
    TSeriThread &thread = *registry->ThreadTable[port];
    thread.Slots[0].SlaveId = 17;
    thread.Slots[0].Offset = 12;
    mainForm.SetPortRegistry(registry.get());
    TFormOptions formOptions;
    TFormWrite2Register formWrite2Register(*registry);
    InstallExitAndWrite(mainForm, *registry, formOptions, formWrite2Register, nullptr, nullptr);
    mainForm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainForm));

    seam.answer = TMessageSeam::Answer::Cancel;
    mainForm.close();
    QVERIFY(mainForm.isVisible());
    QCOMPARE(seam.asked, QStringList{"Kestrova: Are you sure to exit? (OK/Cancel)"});

    QAction *command = mainForm.CommandAction(TMainCommand::WriteSingleRegister);
    QVERIFY(command->isVisible());
    command->trigger();
    QVERIFY(formWrite2Register.isVisible());
    formWrite2Register.hide();

    TGraphForm *window = mainForm.CreateChannelGraphWindow("Level", 0, port);
    QVERIFY(window);
    auto *writeButton = window->findChild<QToolButton *>("SpeedButton0");
    QVERIFY(writeButton);
    QTRY_VERIFY(writeButton->isVisible());
    QTest::mouseClick(writeButton, Qt::LeftButton);
    QVERIFY(formWrite2Register.isVisible());
    QCOMPARE(formWrite2Register.EditSlaveId()->text(), QStringLiteral("17"));
    QCOMPARE(formWrite2Register.EditAddress()->text(), QStringLiteral("12"));
    QCOMPARE(formWrite2Register.ComboComport()->currentText(), QStringLiteral("ttyS5"));

    seam.answer = TMessageSeam::Answer::Yes;
    mainForm.close();
    QVERIFY(!mainForm.isVisible());
    mainForm.SetPortRegistry(nullptr);
}

void TestExit::channelDialogOpensWritePresetFromItsChannel()
{
    TMainForm mainForm;
    const int port = AddPort("ttyS5", {"Other", "Level"});
    TSeriThread &thread = *registry->ThreadTable[port];
    thread.Protocol = 1;
    TChannelSlot &slot = thread.Slots[1];
    slot.ComPort = "ttyS5";
    slot.CommType = 0;
    slot.SlaveId = 17;
    slot.Offset = 12;
    mainForm.SetPortRegistry(registry.get());
    TFormOptions formOptions;
    TFormWrite2Register formWrite2Register(*registry);
    TAddNewDeviceForm channelDialog(*registry);
    InstallExitAndWrite(mainForm, *registry, formOptions, formWrite2Register, &channelDialog, nullptr);

    QAction *write = channelDialog.WriteRegister_Action;
    QVERIFY(write);
    QCOMPARE(write->toolTip(), QStringLiteral("Write Single Register"));
    // A new channel has no port to borrow yet.
    channelDialog.PrepareNewChannel();
    QVERIFY(!write->isEnabled());

    channelDialog.ShowChannelSettings(slot);
    QVERIFY(write->isEnabled());
    write->trigger();
    QVERIFY(formWrite2Register.isVisible());
    QCOMPARE(formWrite2Register.EditSlaveId()->text(), QStringLiteral("17"));
    QCOMPARE(formWrite2Register.ComboComport()->currentText(), QStringLiteral("ttyS5"));
    QCOMPARE(formWrite2Register.RadioProtocol()->checkedId(), 1);

    formWrite2Register.hide();
    channelDialog.hide();
    mainForm.SetPortRegistry(nullptr);
}

QTEST_MAIN(TestExit)
#include "tst_exit.moc"
