// An operator's round trip through the real windows: a Modbus TCP channel is
// defined in the channel dialog against a local slave, polls, the program is
// quit through the main window's close with its question, and a second run on
// the same base folder brings the channel back in its slot with its old curve,
// polling again and logging into the next file.
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "app/ChannelList.h"
#include "app/GroupsTree.h"
#include "app/InstallExitAndWrite.h"
#include "app/MainWindow.h"
#include "app/MainWindowChannelViews.h"
#include "app/OptionsDialog.h"
#include "channels/ChannelController.h"
#include "channels/ChannelDialog.h"
#include "channels/ChannelDialogPages.h"
#include "channels/EthernetNodeDialog.h"
#include "channels/RegisterWriteDialog.h"
#include "channels/StartupLoader.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ChartSeries.h"
#include "charts/windows/GraphWindow.h"
#include "config/KestrovaPaths.h"
#include "config/MessageSeam.h"
#include "config/ValueFile.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

namespace {

// Answers every question Yes and keeps every message.
class YesSeam final : public MessageSeam {
public:
    void show(const QString &caption, const QString &text) override { messages << caption + ": " + text; }
    bool ask(const QString &caption, const QString &text) override
    {
        messages << caption + ": " + text;
        return true;
    }
    Answer askCancellable(const QString &caption, const QString &text, bool) override
    {
        messages << caption + ": " + text;
        return Answer::Yes;
    }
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
        mainWindow.connectCommand(MainCommand::AddNewChannel, [this] { dialog.prepareNewChannel(); });
        loader.loadStoredChannels();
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

QStringList dataLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(3);
}

void type(QLineEdit *edit, const QString &text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

QToolButton *toolButtonOf(QWidget *window, QAction *action)
{
    for (QToolBar *bar : window->findChildren<QToolBar *>())
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
            return button;
    return nullptr;
}

const ChartSeries *ownCurve(const ProgramRun &run, const QString &name)
{
    const GraphWindow *window = run.views.graphWindow({0, 0});
    return window ? window->chartModel()->findSeriesByTitle(name) : nullptr;
}

} // namespace

class TestChannelResume : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void definedChannelResumesAfterQuit();

private:
    QTemporaryDir work;
    YesSeam seam;
    std::unique_ptr<ModbusPeer> peer;
};

void TestChannelResume::initTestCase()
{
    QVERIFY(work.isValid());
    qputenv("KESTROVA_HOME", work.filePath("home").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", work.filePath("config").toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.filePath("settings"));
    QDir().mkpath(KestrovaPaths::channelsFolder());
    MessageSeam::install(&seam);
    peer = ModbusPeer::startLibmodbusTcp();
    QVERIFY2(peer && peer->isReady(), "no Modbus TCP peer");
}

void TestChannelResume::cleanupTestCase()
{
    MessageSeam::install(nullptr);
    peer.reset();
}

void TestChannelResume::definedChannelResumesAfterQuit()
{
    const QString node = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    const QString logDir = QDir::toNativeSeparators(work.filePath("data"));
    QVERIFY(QDir().mkpath(logDir));
    const QString firstFile = logDir + "/Flow_1/Flow_1.txt";
    const QString nextFile = logDir + "/Flow_1/Flow_2.txt";
    int pointsBeforeQuit = 0;
    double lastTimeBeforeQuit = 0;

    {
        ProgramRun run;
        QVERIFY(QTest::qWaitForWindowExposed(&run.mainWindow));
        run.mainWindow.commandAction(MainCommand::AddNewChannel)->trigger();
        ChannelDialog &dialog = run.dialog;
        QVERIFY(dialog.isVisible());

        ChannelPage *channel = dialog.channelPage();
        type(channel->channelNameEdit, "Flow");
        type(channel->groupNameEdit, "Plant");
        type(channel->readIntervalEdit, QStringLiteral("0") + QLocale().decimalPoint() + QStringLiteral("100"));
        type(channel->responseTimeEdit, "50");
        type(channel->timeOutEdit, "500");

        // The node comes from the Ethernet dialog behind "Add New".
        ModbusPage *modbus = dialog.modbusPage();
        dialog.pageTabs()->setCurrentIndex(1);
        modbus->protocolGroup->button(2)->click();
        QTest::mouseClick(modbus->addNodeButton, Qt::LeftButton);
        QVERIFY(run.ethernetDialog.isVisible());
        type(run.ethernetDialog.firstOctetEdit, "127");
        type(run.ethernetDialog.secondOctetEdit, "0");
        type(run.ethernetDialog.thirdOctetEdit, "0");
        type(run.ethernetDialog.fourthOctetEdit, "1");
        type(run.ethernetDialog.portNumberEdit, QString::number(peer->port()));
        QTest::mouseClick(run.ethernetDialog.okButton, Qt::LeftButton);
        QCOMPARE(modbus->nodeEdit->text(), node);
        type(modbus->slaveIdEdit, "1");
        modbus->functionCombo->setCurrentIndex(modbus->functionCombo->findText("Read Holding Registers (4XXXX)"));
        type(modbus->offsetEdit, QString::number(PeerRegisterMap::HoldingS16));
        modbus->ioTypeCombo->setCurrentIndex(0);

        LoggingPage *logging = dialog.loggingPage();
        dialog.pageTabs()->setCurrentIndex(3);
        logging->valueFormatCombo->setCurrentIndex(1);
        type(logging->fileIntervalEdit, "60");
        type(logging->folderIntervalEdit, "24");
        type(logging->titleNameEdit, "Level");
        logging->showFolder(logDir);

        QToolButton *start = toolButtonOf(&dialog, dialog.startLoggingAction);
        QVERIFY(start);
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY2(seam.messages.isEmpty(), qPrintable(seam.messages.join('\n')));
        QVERIFY(!dialog.isVisible());

        QCOMPARE(run.registry.ports(), QStringList{node});
        QCOMPARE(run.mainWindow.channelList()->topLevelItemCount(), 1);
        QCOMPARE(run.mainWindow.channelList()->topLevelItem(0)->text(0), QStringLiteral("Flow"));
        QTRY_VERIFY_WITH_TIMEOUT(ownCurve(run, "Flow") && ownCurve(run, "Flow")->count() >= 5, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(run.mainWindow.channelList()->topLevelItem(0)->text(ChannelList::ValueColumn), "23" + QLocale().decimalPoint() + "5", 5000);

        // Quit as the operator does: close the main window and confirm.
        run.mainWindow.close();
        QVERIFY(!run.mainWindow.isVisible());
        QCOMPARE(seam.messages, QStringList{"Kestrova: Are you sure to exit?"});
        // The workers are stopped now; points they sent last may still wait in
        // the event queue, while their log lines are already written.
        QCoreApplication::sendPostedEvents();
        pointsBeforeQuit = ownCurve(run, "Flow")->count();
        lastTimeBeforeQuit = ownCurve(run, "Flow")->point(pointsBeforeQuit - 1).x;
    }

    // Every value drawn before the quit reached the data log.
    const QStringList logged = dataLines(firstFile);
    QCOMPARE(logged.size(), pointsBeforeQuit);
    QVERIFY(!QFile::exists(nextFile));
    QCOMPARE(ValueFile::readKey(KestrovaPaths::confFile(), "DEVICES"), node + ";");
    QCOMPARE(ValueFile::readKey(KestrovaPaths::confFile(), node), QStringLiteral("Flow;"));

    seam.messages.clear();
    ProgramRun run;
    QVERIFY2(seam.messages.isEmpty(), qPrintable(seam.messages.join('\n')));
    QVERIFY(run.registry.isStartupLoaded());
    QCOMPARE(run.registry.channelNames(0).list(), QStringList{"Flow"});
    PortWorker &thread = *run.registry.worker(0);
    const ChannelSlot &slot = thread.channelSlot(0);
    QVERIFY(slot.active.load());
    // The worker polls at once; parked, it holds still while its slot is read.
    // Its first value of this run, when it came already, opened file 2.
    QVERIFY(thread.closePort());
    QCOMPARE(slot.folderNumber, 1);
    QCOMPARE(slot.fileNumber, QFile::exists(nextFile) ? 3 : 2);
    QVERIFY(thread.lineNumberOf(0) >= pointsBeforeQuit);
    QVERIFY(thread.openPort());
    QCOMPARE(run.mainWindow.channelList()->topLevelItemCount(), 1);
    QVERIFY(run.mainWindow.groupsTree()->topLevelItemCount() > 0);

    const ChartSeries *curve = ownCurve(run, "Flow");
    QVERIFY(curve);
    QVERIFY(curve->count() >= pointsBeforeQuit);
    QCOMPARE(curve->point(pointsBeforeQuit - 1).x, lastTimeBeforeQuit);
    QCOMPARE(curve->point(0).y, 23.5);

    // Polling goes on, and logging continues in the next file with the next running number.
    QTRY_VERIFY_WITH_TIMEOUT(curve->count() > pointsBeforeQuit + 2, 10000);
    QVERIFY(curve->point(curve->count() - 1).x > lastTimeBeforeQuit);
    run.mainWindow.close();
    QVERIFY(!run.mainWindow.isVisible());
    const QStringList resumed = dataLines(nextFile);
    QVERIFY(!resumed.isEmpty());
    QCOMPARE(resumed.first().section(';', 0, 0), QString::number(pointsBeforeQuit));
    QCOMPARE(dataLines(firstFile).size(), pointsBeforeQuit);
}

QTEST_MAIN(TestChannelResume)
#include "tst_channelresume.moc"
