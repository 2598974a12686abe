// An operator's round trip through the real windows: a Modbus TCP channel is
// defined in the channel dialog against a local slave, polls, the program is
// quit through the main window's close with its question, and a second run on
// the same base folder brings the channel back in its slot with its old curve,
// polling again and logging into the next file.
#include "InstallExitAndWrite.h"
#include "ChannelDialogPages.h"
#include "KestrovaPaths.h"
#include "PeerRegisterMap.h"
#include "TAddNewDeviceForm.h"
#include "TChannelController.h"
#include "TChannelList.h"
#include "TChartModel.h"
#include "TChartSeries.h"
#include "TFormEthernetList.h"
#include "TFormOptions.h"
#include "TFormWrite2Register.h"
#include "TGraphForm.h"
#include "TGroupsTree.h"
#include "TMainForm.h"
#include "TMainFormChannelViews.h"
#include "TMessageSeam.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"
#include "TStartupLoader.h"
#include "TValueFile.h"
#include "TestPeers.h"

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
class TYesSeam final : public TMessageSeam {
public:
    void Show(const QString &caption, const QString &text) override { Messages << caption + ": " + text; }
    bool Ask(const QString &caption, const QString &text) override
    {
        Messages << caption + ": " + text;
        return true;
    }
    Answer AskCancellable(const QString &caption, const QString &text, bool) override
    {
        Messages << caption + ": " + text;
        return Answer::Yes;
    }
    QStringList Messages;
};

// The windows and the engine as the program builds them, loading the stored
// channels before the main window shows.
struct TProgramRun {
    TProgramRun()
    {
        mainForm.SetPortRegistry(&registry);
        dialog.SetPortDialogs(nullptr, &ethernetForm);
        InstallExitAndWrite(mainForm, registry, formOptions, formWrite2Register, &dialog, nullptr);
        mainForm.ConnectCommand(TMainCommand::AddNewChannel, [this] { dialog.PrepareNewChannel(); });
        loader.FormCreate();
        mainForm.show();
    }
    ~TProgramRun() { mainForm.SetPortRegistry(nullptr); }

    TMainForm mainForm;
    TPortRegistry registry{&mainForm};
    TFormOptions formOptions;
    TAddNewDeviceForm dialog{registry};
    TMainFormChannelViews views{mainForm};
    TChannelController controller{registry, dialog, views};
    TFormWrite2Register formWrite2Register{registry};
    TFormEthernetList ethernetForm{registry};
    TStartupLoader loader{registry, controller, views};
};

QStringList DataLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).mid(3);
}

void Type(QLineEdit *edit, const QString &text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

QToolButton *ToolButtonOf(QWidget *window, QAction *action)
{
    for (QToolBar *bar : window->findChildren<QToolBar *>())
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
            return button;
    return nullptr;
}

const TChartSeries *OwnCurve(const TProgramRun &run, const QString &name)
{
    const TGraphForm *window = run.views.GraphWindow(0, 0);
    return window ? window->ChartModel()->FindSeriesByTitle(name) : nullptr;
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
    TYesSeam seam;
    std::unique_ptr<TModbusPeer> peer;
};

void TestChannelResume::initTestCase()
{
    QVERIFY(work.isValid());
    qputenv("KESTROVA_HOME", work.filePath("home").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", work.filePath("config").toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.filePath("settings"));
    QDir().mkpath(KestrovaPaths::ChannelsFolder());
    TMessageSeam::Install(&seam);
    peer = TModbusPeer::startLibmodbusTcp();
    QVERIFY2(peer && peer->isReady(), "no Modbus TCP peer");
}

void TestChannelResume::cleanupTestCase()
{
    TMessageSeam::Install(nullptr);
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
        TProgramRun run;
        QVERIFY(QTest::qWaitForWindowExposed(&run.mainForm));
        run.mainForm.CommandAction(TMainCommand::AddNewChannel)->trigger();
        TAddNewDeviceForm &dialog = run.dialog;
        QVERIFY(dialog.isVisible());

        TChannelPage *channel = dialog.ChannelPage();
        Type(channel->ChannelName_Edit, "Flow");
        Type(channel->GroupNamesCombo, "Plant");
        Type(channel->ReadInterval_Edit, QStringLiteral("0") + QLocale().decimalPoint() + QStringLiteral("100"));
        Type(channel->ResponseTime_Edit, "50");
        Type(channel->TimeOut_Edit, "500");

        // The node comes from the Ethernet dialog behind "Add New".
        TModbusPage *modbus = dialog.ModbusPage();
        dialog.PageControl1()->setCurrentIndex(1);
        modbus->RadioGroup1->button(2)->click();
        QTest::mouseClick(modbus->AddNode_Button, Qt::LeftButton);
        QVERIFY(run.ethernetForm.isVisible());
        Type(run.ethernetForm.Edit2, "127");
        Type(run.ethernetForm.Edit3, "0");
        Type(run.ethernetForm.Edit4, "0");
        Type(run.ethernetForm.Edit5, "1");
        Type(run.ethernetForm.Edit1, QString::number(peer->port()));
        QTest::mouseClick(run.ethernetForm.Button1, Qt::LeftButton);
        QCOMPARE(modbus->ComboBox1->text(), node);
        Type(modbus->SlaveID_Edit, "1");
        modbus->Function_Edit->setCurrentIndex(modbus->Function_Edit->findText("Read Holding Registers (4XXXX)"));
        Type(modbus->Offset_Edit, QString::number(PeerRegisterMap::kHoldingS16));
        modbus->IOType_ComboBox->setCurrentIndex(0);

        TLoggingPage *logging = dialog.LoggingPage();
        dialog.PageControl1()->setCurrentIndex(3);
        logging->ComboValueFormat->setCurrentIndex(1);
        Type(logging->EditFileInterval, "60");
        Type(logging->EditFolderInterval, "24");
        Type(logging->EditTitleName, "Level");
        logging->ShowFolder(logDir);

        QToolButton *start = ToolButtonOf(&dialog, dialog.StartLogging_Action);
        QVERIFY(start);
        QTest::mouseClick(start, Qt::LeftButton);
        QVERIFY2(seam.Messages.isEmpty(), qPrintable(seam.Messages.join('\n')));
        QVERIFY(!dialog.isVisible());

        QCOMPARE(run.registry.PortList, QStringList{node});
        QCOMPARE(run.mainForm.ListViewMain()->topLevelItemCount(), 1);
        QCOMPARE(run.mainForm.ListViewMain()->topLevelItem(0)->text(0), QStringLiteral("Flow"));
        QTRY_VERIFY_WITH_TIMEOUT(OwnCurve(run, "Flow") && OwnCurve(run, "Flow")->Count() >= 5, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(run.mainForm.ListViewMain()->topLevelItem(0)->text(TChannelList::ValueColumn), "23" + QLocale().decimalPoint() + "5", 5000);

        // Quit as the operator does: close the main window and confirm.
        run.mainForm.close();
        QVERIFY(!run.mainForm.isVisible());
        QCOMPARE(seam.Messages, QStringList{"Kestrova: Are you sure to exit?"});
        // The workers are stopped now; points they sent last may still wait in
        // the event queue, while their log lines are already written.
        QCoreApplication::sendPostedEvents();
        pointsBeforeQuit = OwnCurve(run, "Flow")->Count();
        lastTimeBeforeQuit = OwnCurve(run, "Flow")->Point(pointsBeforeQuit - 1).X;
    }

    // Every value drawn before the quit reached the data log.
    const QStringList logged = DataLines(firstFile);
    QCOMPARE(logged.size(), pointsBeforeQuit);
    QVERIFY(!QFile::exists(nextFile));
    QCOMPARE(TValueFile::ReadKey(KestrovaPaths::ConfFile(), "DEVICES"), node + ";");
    QCOMPARE(TValueFile::ReadKey(KestrovaPaths::ConfFile(), node), QStringLiteral("Flow;"));

    seam.Messages.clear();
    TProgramRun run;
    QVERIFY2(seam.Messages.isEmpty(), qPrintable(seam.Messages.join('\n')));
    QVERIFY(run.registry.StartupLoaded);
    QCOMPARE(run.registry.ChannelNames[0].list(), QStringList{"Flow"});
    TSeriThread &thread = *run.registry.ThreadTable[0];
    const TChannelSlot &slot = thread.Slots[0];
    QVERIFY(slot.Active.load());
    QCOMPARE(slot.FolderNumber, 1);
    QCOMPARE(slot.FileNumber, 2);
    QCOMPARE(thread.LineNumber[0], pointsBeforeQuit);
    QCOMPARE(run.mainForm.ListViewMain()->topLevelItemCount(), 1);
    QVERIFY(run.mainForm.TreeView1()->topLevelItemCount() > 0);

    const TChartSeries *curve = OwnCurve(run, "Flow");
    QVERIFY(curve);
    QVERIFY(curve->Count() >= pointsBeforeQuit);
    QCOMPARE(curve->Point(pointsBeforeQuit - 1).X, lastTimeBeforeQuit);
    QCOMPARE(curve->Point(0).Y, 23.5);

    // Polling goes on, and logging continues in the next file with the next running number.
    QTRY_VERIFY_WITH_TIMEOUT(curve->Count() > pointsBeforeQuit + 2, 10000);
    QVERIFY(curve->Point(curve->Count() - 1).X > lastTimeBeforeQuit);
    run.mainForm.close();
    QVERIFY(!run.mainForm.isVisible());
    const QStringList resumed = DataLines(nextFile);
    QVERIFY(!resumed.isEmpty());
    QCOMPARE(resumed.first().section(';', 0, 0), QString::number(pointsBeforeQuit));
    QCOMPARE(DataLines(firstFile).size(), pointsBeforeQuit);
}

QTEST_MAIN(TestChannelResume)
#include "tst_channelresume.moc"
