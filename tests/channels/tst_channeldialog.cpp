#include "ChannelDialogPages.h"
#include "ColourSquare.h"
#include "KestrovaPaths.h"
#include "TAddNewDeviceForm.h"
#include "TComportForm.h"
#include "TFormEthernetList.h"
#include "TMessageSeam.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"
#include "TestPeers.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

class RecordingSeam final : public TMessageSeam {
public:
    void Show(const QString &caption, const QString &text) override { shown.append({caption, text}); }
    bool Ask(const QString &caption, const QString &text) override
    {
        Show(caption, text);
        return false;
    }
    QList<QPair<QString, QString>> shown;
};

// The dialog with its choosers answered by the test.
class TestDialog final : public TAddNewDeviceForm {
public:
    using TAddNewDeviceForm::TAddNewDeviceForm;

    std::optional<uint32_t> colourAnswer;
    std::optional<QString> folderAnswer;
    QString fileAnswer;

protected:
    std::optional<uint32_t> ChooseColour(uint32_t) override { return colourAnswer; }
    std::optional<QString> AskFolderName() override { return folderAnswer; }
    QString ChooseChannelFile() override { return fileAnswer; }
};

QStringList ComboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QStringList FileKeys(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList keys;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            keys << QString::fromLocal8Bit(line.left(line.indexOf('=')));
    }
    return keys;
}

} // namespace

class tst_ChannelDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pagesAndToolbar();
    void listItems_data();
    void listItems();
    void inputFilters_data();
    void inputFilters();
    void prepareNewChannelDefaults();
    void connectionKindEnabling_data();
    void connectionKindEnabling();
    void pageButtonsStopAtTheEnds();
    void saveWritesTheKeysAndLoadRestoresTheControls();
    void loadReportsAMalformedColour();
    void validation_data();
    void validation();
    void validDefinitionConverts();
    void showRunningModbusTcpChannel();
    void showRtuOverTcpChannelShowsItsOwnNode();
    void chartPageTicksChannelsDrawnInTheWindow();
    void colourButtonTakesTheChosenColour();
    void createNewFolder();
    void configureRefusesAPortThatCannotBeOpened();
    void configureRegistersAnOpenablePort();
    void confRegistersANewNode();

private:
    void FillValidChannel(const QString &name = QStringLiteral("Flow"));
    TChannelSlot &AddChannel(int port, const QString &name);

    QTemporaryDir home;
    RecordingSeam seam;
    std::unique_ptr<TPortRegistry> registry;
    std::unique_ptr<TestDialog> dialog;
};

void tst_ChannelDialog::initTestCase()
{
    QVERIFY(home.isValid());
    qputenv("KESTROVA_HOME", home.path().toLocal8Bit());
    // The read interval is typed with the locale's separator; "," tells it from a plain "."
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TMessageSeam::Install(&seam);
}

void tst_ChannelDialog::init()
{
    seam.shown.clear();
    registry = std::make_unique<TPortRegistry>();
    dialog = std::make_unique<TestDialog>(*registry);
}

void tst_ChannelDialog::cleanup()
{
    dialog.reset();
    registry.reset();
    QDir(KestrovaPaths::ChannelsFolder()).removeRecursively();
}

void tst_ChannelDialog::FillValidChannel(const QString &name)
{
    dialog->PrepareNewChannel();
    TChannelPage *channel = dialog->ChannelPage();
    TModbusPage *modbus = dialog->ModbusPage();
    TLoggingPage *logging = dialog->LoggingPage();
    channel->ChannelName_Edit->setText(name);
    channel->GroupNamesCombo->setText(QStringLiteral("Plant"));
    channel->ReadInterval_Edit->setText(QStringLiteral("1,5"));
    channel->ResponseTime_Edit->setText(QStringLiteral("50"));
    channel->TimeOut_Edit->setText(QStringLiteral("500"));
    dialog->SelectPort(modbus->COMPort_ComboBox->itemText(0));
    modbus->SlaveID_Edit->setText(QStringLiteral("7"));
    modbus->Function_Edit->setCurrentIndex(1);
    modbus->Offset_Edit->setText(QStringLiteral("10"));
    modbus->IOType_ComboBox->setCurrentIndex(4);
    logging->ComboValueFormat->setCurrentIndex(2);
    logging->EditFileInterval->setText(QStringLiteral("60"));
    logging->EditFolderInterval->setText(QStringLiteral("24"));
    logging->EditTitleName->setText(QStringLiteral("m3/h"));
}

TChannelSlot &tst_ChannelDialog::AddChannel(int port, const QString &name)
{
    const int slot = registry->ChannelNames[port].count();
    registry->ChannelNames[port].append(name);
    TChannelSlot &record = registry->ThreadTable[port]->Slots[slot];
    record.ChannelName = name;
    record.ComPort = registry->PortList[port];
    record.setChartBindings({{name, port, slot}});
    dialog->AddChartListItem({name, port, slot});
    return record;
}

void tst_ChannelDialog::pagesAndToolbar()
{
    QTabWidget *pages = dialog->PageControl1();
    QCOMPARE(pages->count(), 4);
    QCOMPARE(pages->tabText(0), QStringLiteral("Channel && Device"));
    QCOMPARE(pages->tabText(1), QStringLiteral("Modbus"));
    QCOMPARE(pages->tabText(2), QStringLiteral("Chart"));
    QCOMPARE(pages->tabText(3), QStringLiteral("Logging"));

    const QList<QAction *> buttons = {dialog->PreviousPage_Action, dialog->NextPage_Action,
                                      dialog->OpenFromFile_Action, dialog->SaveToFile_Action,
                                      dialog->StartLogging_Action, dialog->StopLogging_Action,
                                      dialog->RemoveChannel_Action};
    QStringList hints;
    for (const QAction *button : buttons)
        hints << button->toolTip();
    QCOMPARE(hints, QStringList({"Previous Page", "Next Page", "Open From File", "Save To File", "Start Logging",
                                 "Stop Logging", "Remove Channel"}));
    QCOMPARE(dialog->size(), QSize(474, 331));
    QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(dialog->ChartPage()->ChannelsListView->headerItem()->text(0), QStringLiteral("Channel Name"));
    QCOMPARE(dialog->ChartPage()->ChannelsListView->toolTip(),
             QStringLiteral("Select channels to observe in graph panel"));
}

void tst_ChannelDialog::listItems_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("function") << "function"
                              << QStringList{"Read Coils (0xxxx)", "Read Holding Registers (4XXXX)",
                                             "Read Input Registers (3XXXX)"};
    QTest::newRow("io type") << "iotype"
                             << QStringList{"Signed Integer                 S16", "Unsigned Integer             U16",
                                            "Signed Long                    L32", "Unsigned Long                UL32",
                                            "Float                                F32",
                                            "Reverse Unsigned Long  RUL32", "Reverse Long                  RL32"};
    QTest::newRow("value format") << "format"
                                  << QStringList{"0", "0.0", "0.00", "0.000", "0.0000", "0.00000", "0.000000"};
    QTest::newRow("connection kind") << "kind" << QStringList{"Serial", "Over TCP/IP", "Modbus TCP/IP"};
}

void tst_ChannelDialog::listItems()
{
    QFETCH(QString, list);
    QFETCH(QStringList, items);
    QStringList shown;
    if (list == "kind") {
        for (QAbstractButton *button : dialog->ModbusPage()->RadioGroup1->buttons())
            shown << button->text();
    } else {
        QComboBox *combo = list == "function" ? dialog->ModbusPage()->Function_Edit
                         : list == "iotype"   ? dialog->ModbusPage()->IOType_ComboBox
                                              : dialog->LoggingPage()->ComboValueFormat;
        QVERIFY2(!combo->isEditable(), "a list to choose from only");
        shown = ComboItems(combo);
    }
    QCOMPARE(shown, items);
}

void tst_ChannelDialog::inputFilters_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("channel name drops ;") << "name" << "Flo;w 1" << "Flow 1";
    QTest::newRow("group name drops ;") << "group" << ";Pl;ant" << "Plant";
    QTest::newRow("read interval") << "interval" << "0,0a7.5s" << "0,07.5";
    QTest::newRow("read interval limit") << "interval" << "12345678" << "1234567";
    QTest::newRow("response time") << "response" << "1x23" << "123";
    QTest::newRow("response time limit") << "response" << "1234" << "123";
    QTest::newRow("timeout drops a") << "timeout" << "5a0" << "50";
    QTest::newRow("slave id") << "slave" << "-7,1" << "71";
    QTest::newRow("offset limit") << "offset" << "1234567" << "123456";
    QTest::newRow("file interval") << "file" << "6e0.5" << "605";
    QTest::newRow("folder interval limit") << "folder" << "123456" << "1234";
}

void tst_ChannelDialog::inputFilters()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    dialog->PrepareNewChannel();
    const QHash<QString, QLineEdit *> edits = {
        {"name", dialog->ChannelPage()->ChannelName_Edit},     {"group", dialog->ChannelPage()->GroupNamesCombo},
        {"interval", dialog->ChannelPage()->ReadInterval_Edit}, {"response", dialog->ChannelPage()->ResponseTime_Edit},
        {"timeout", dialog->ChannelPage()->TimeOut_Edit},       {"slave", dialog->ModbusPage()->SlaveID_Edit},
        {"offset", dialog->ModbusPage()->Offset_Edit},          {"file", dialog->LoggingPage()->EditFileInterval},
        {"folder", dialog->LoggingPage()->EditFolderInterval},
    };
    QLineEdit *edit = edits.value(field);
    QVERIFY(edit);
    edit->clear();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), kept);
}

void tst_ChannelDialog::prepareNewChannelDefaults()
{
    QDir(KestrovaPaths::LogFolder()).removeRecursively();
    dialog->ModbusPage()->IOType_ComboBox->setCurrentIndex(3);
    dialog->LoggingPage()->logChangesOnly->setChecked(true);
    dialog->ChannelPage()->ChannelName_Edit->setText("Old");
    dialog->ModbusPage()->SetCommType(2);
    dialog->ModbusPage()->ComboBox1->setText("10.0.0.1:502");
    dialog->ChartPage()->ChannelColor_Shape->SetColour(0x123456);

    dialog->PrepareNewChannel();
    dialog->PrepareNewChannel();

    QCOMPARE(dialog->windowTitle(), QStringLiteral("Add New Channel"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->CommType(), 0);
    QCOMPARE(dialog->ChannelPage()->ReadInterval_Edit->text(), QStringLiteral("0,070"));
    QVERIFY(dialog->ChannelPage()->ChannelName_Edit->text().isEmpty());
    QVERIFY(dialog->ModbusPage()->ComboBox1->text().isEmpty());
    QCOMPARE(dialog->ModbusPage()->COMPort_ComboBox->currentIndex(), -1);
    QCOMPARE(dialog->ModbusPage()->Function_Edit->currentIndex(), -1);
    QCOMPARE(dialog->LoggingPage()->ComboValueFormat->currentIndex(), -1);
    QCOMPARE(dialog->ModbusPage()->IOType_ComboBox->currentIndex(), 3);
    QVERIFY(dialog->LoggingPage()->logChangesOnly->isChecked());

    QCOMPARE(dialog->PointColor(), 0x0000FFu);      // clRed
    QCOMPARE(dialog->BackgroundColor(), 0x000000u); // clBlack
    QCOMPARE(dialog->GridColor(), 0x008000u);       // clGreen
    QCOMPARE(dialog->AxisColor(), 0x00FFFFu);       // clYellow

    QVERIFY(QFileInfo(KestrovaPaths::LogFolder()).isDir());
    QCOMPARE(QDir(dialog->Directory()), QDir(KestrovaPaths::LogFolder()));
    QVERIFY(dialog->StartLogging_Action->isEnabled());
    QVERIFY(!dialog->StopLogging_Action->isEnabled());
    QVERIFY(dialog->OpenFromFile_Action->isEnabled());
    QVERIFY(dialog->ChannelPage()->Group->isEnabled());
    QVERIFY(dialog->PageControl1()->toolTip().isEmpty());
}

void tst_ChannelDialog::connectionKindEnabling_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("Serial") << 0;
    QTest::newRow("Over TCP/IP") << 1;
    QTest::newRow("Modbus TCP/IP") << 2;
}

void tst_ChannelDialog::connectionKindEnabling()
{
    QFETCH(int, kind);
    dialog->PrepareNewChannel();
    dialog->ModbusPage()->RadioGroup1->button(kind)->click();
    const TModbusPage *modbus = dialog->ModbusPage();
    const bool serial = kind == 0;
    QCOMPARE(modbus->COMPort_ComboBox->isEnabled(), serial);
    QCOMPARE(modbus->Configure_Button->isEnabled(), serial);
    QCOMPARE(modbus->ComboBox1->isEnabled(), !serial);
    QCOMPARE(modbus->ConfNode_Button->isEnabled(), !serial);
    QCOMPARE(modbus->AddNode_Button->isEnabled(), !serial);
}

void tst_ChannelDialog::pageButtonsStopAtTheEnds()
{
    QTabWidget *pages = dialog->PageControl1();
    pages->setCurrentIndex(0);
    dialog->PreviousPage_Action->trigger();
    QCOMPARE(pages->currentIndex(), 0);
    for (int i = 0; i < 5; ++i)
        dialog->NextPage_Action->trigger();
    QCOMPARE(pages->currentIndex(), 3);
    dialog->PreviousPage_Action->trigger();
    QCOMPARE(pages->currentIndex(), 2);
}

void tst_ChannelDialog::saveWritesTheKeysAndLoadRestoresTheControls()
{
    FillValidChannel();
    dialog->ModbusPage()->SetCommType(1);
    dialog->SetNodeText("192.168.001.010:0502");
    dialog->ChartPage()->GridColor_Shape->SetColour(0x00FF8000);
    dialog->LoggingPage()->logChangesOnly->setChecked(true);
    const QString logFolder = home.filePath("Logs/Flow");
    QVERIFY(QDir().mkpath(logFolder));
    dialog->LoggingPage()->ShowFolder(logFolder);
    const ChannelFileFields saved = dialog->DialogFields();

    dialog->SaveToFile_Action->trigger();
    QVERIFY2(seam.shown.isEmpty(), qPrintable(seam.shown.value(0).second));
    const QString path = KestrovaPaths::ChannelsFolder() + "Flow.chn";
    QCOMPARE(FileKeys(path),
             QStringList({"ChannelName", "GroupName", "ReadInterval", "ResponseTime", "TimeOut", "CommType", "ComPort",
                          "SlaveId", "Function", "Offset", "IOType", "Directory", "PointColor", "BackgroundColor",
                          "GridColor", "AxisColor", "FormatFloat", "NewFileInterval", "NewFolderInterval",
                          "TitleName", "LogOnlyChanges"}));

    dialog->PrepareNewChannel();
    QVERIFY(dialog->DialogFields() != saved);
    dialog->fileAnswer = path;
    dialog->OpenFromFile_Action->trigger();
    QVERIFY(seam.shown.isEmpty());
    QCOMPARE(dialog->DialogFields(), saved);
    QCOMPARE(dialog->ModbusPage()->ComboBox1->text(), QStringLiteral("192.168.001.010:0502"));
    QCOMPARE(dialog->DialogPortId(), QStringLiteral("192.168.1.10:502"));
}

void tst_ChannelDialog::loadReportsAMalformedColour()
{
    const QString path = home.filePath("Broken.chn");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("ChannelName=Broken\r\nCommType=2\r\nComport=10.0.0.5:502\r\nPointColor=reddish\r\n"
               "GridColor=clLime\r\nTitleName=t\r\n");
    file.close();
    dialog->PrepareNewChannel();
    QVERIFY(!dialog->LoadChannelFile(path));
    QCOMPARE(seam.shown.size(), 1);
    QCOMPARE(seam.shown[0].first, QStringLiteral("Error"));
    QVERIFY2(seam.shown[0].second.contains("PointColor"), qPrintable(seam.shown[0].second));
    QCOMPARE(dialog->ChannelPage()->ChannelName_Edit->text(), QStringLiteral("Broken"));
    QCOMPARE(dialog->CommType(), 2);
    QCOMPARE(dialog->ModbusPage()->ComboBox1->text(), QStringLiteral("10.0.0.5:502"));
    QCOMPARE(dialog->GridColor(), 0x00FF00u);
    QCOMPARE(dialog->LoggingPage()->EditFileInterval->text(), QStringLiteral("60"));
    QCOMPARE(dialog->LoggingPage()->EditFolderInterval->text(), QStringLiteral("24"));

    seam.shown.clear();
    QVERIFY(!dialog->LoadChannelFile(home.filePath("Missing.chn")));
    QCOMPARE(seam.shown.size(), 1);
    QCOMPARE(seam.shown[0].first, QStringLiteral("Error"));
}

void tst_ChannelDialog::validation_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("no channel name") << "name" << "" << "Please fill required parameters!";
    QTest::newRow("no group") << "group" << "" << "Please fill required parameters!";
    QTest::newRow("no timeout") << "timeout" << "" << "Please fill required parameters!";
    QTest::newRow("no function") << "function" << "-1" << "Please fill required parameters!";
    QTest::newRow("no port") << "port" << "" << "Please fill required parameters!";
    QTest::newRow("no node") << "node" << "" << "Please fill required parameters!";
    QTest::newRow("name with a path") << "name" << "../Flow" << "must not contain";
    QTest::newRow("interval below 10 ms") << "interval" << "0,009" << "Min interval time is 10 msec!";
    QTest::newRow("interval not a number") << "interval" << "0,0,1" << "is not a valid read interval";
    QTest::newRow("interval with the other separator") << "interval" << "0.070" << "is not a valid read interval";
    QTest::newRow("file interval empty") << "file" << "" << "New File Interval";
    QTest::newRow("folder interval empty") << "folder" << "" << "New Folder Interval";
    QTest::newRow("no value format") << "format" << "-1" << "Value Format";
    QTest::newRow("octet above 255") << "node" << "192.168.1.256:502" << "a.b.c.d:port";
    QTest::newRow("port 0") << "node" << "192.168.1.2:0" << "a.b.c.d:port";
    QTest::newRow("node without port") << "node" << "192.168.1.2" << "a.b.c.d:port";
    QTest::newRow("ASCII on Modbus TCP") << "asciinode" << "10.0.0.5:502" << "Modbus ASCII";
}

void tst_ChannelDialog::validation()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    FillValidChannel();
    TChannelPage *channel = dialog->ChannelPage();
    TLoggingPage *logging = dialog->LoggingPage();
    if (field == "name")
        channel->ChannelName_Edit->setText(value);
    else if (field == "group")
        channel->GroupNamesCombo->setText(value);
    else if (field == "timeout")
        channel->TimeOut_Edit->setText(value);
    else if (field == "interval")
        channel->ReadInterval_Edit->setText(value);
    else if (field == "function")
        dialog->ModbusPage()->Function_Edit->setCurrentIndex(value.toInt());
    else if (field == "port")
        dialog->SelectPort(value);
    else if (field == "file")
        logging->EditFileInterval->setText(value);
    else if (field == "folder")
        logging->EditFolderInterval->setText(value);
    else if (field == "format")
        logging->ComboValueFormat->setCurrentIndex(value.toInt());
    else if (field == "node" || field == "asciinode") {
        dialog->ModbusPage()->SetCommType(2);
        dialog->SetNodeText(value);
        if (field == "asciinode") {
            const int port = registry->RegisterPort(value);
            registry->ThreadTable[port]->Protocol = 1;
        }
    }

    dialog->StartLogging_Action->trigger(); // nothing listens: starting is not the dialog's own work
    QVERIFY(seam.shown.isEmpty());
    QVERIFY(!dialog->ValidatedSettings());
    QCOMPARE(seam.shown.size(), 1);
    QCOMPARE(seam.shown[0].first, QStringLiteral("Warning"));
    QVERIFY2(seam.shown[0].second.contains(message), qPrintable(seam.shown[0].second));

    seam.shown.clear();
    QVERIFY(!dialog->SaveDevice2FileClick());
    QCOMPARE(seam.shown.size(), 1);
    QVERIFY(QDir(KestrovaPaths::ChannelsFolder()).entryList(QDir::Files).isEmpty());
    QVERIFY(!QFileInfo::exists(home.filePath("Flow.chn")));
}

void tst_ChannelDialog::validDefinitionConverts()
{
    FillValidChannel();
    const std::optional<ChannelSettings> settings = dialog->ValidatedSettings();
    QVERIFY2(settings, qPrintable(seam.shown.value(0).second));
    QVERIFY(seam.shown.isEmpty());
    QCOMPARE(settings->ChannelName, QStringLiteral("Flow"));
    QCOMPARE(settings->ReadInterval, 1500u);
    QCOMPARE(settings->FunctionCode, uint8_t(3));
    QCOMPARE(settings->IOType, uint8_t(4));
    QCOMPARE(settings->Quantity, 2);
    QCOMPARE(settings->PortId, dialog->ModbusPage()->COMPort_ComboBox->itemText(0));
    QCOMPARE(QDir(settings->Directory), QDir(KestrovaPaths::LogFolder()));

    // The smallest allowed interval, and a node in its canonical form.
    dialog->ChannelPage()->ReadInterval_Edit->setText("0,010");
    dialog->ModbusPage()->SetCommType(2);
    dialog->SetNodeText("010.000.000.005:00502");
    const std::optional<ChannelSettings> node = dialog->ValidatedSettings();
    QVERIFY2(node, qPrintable(seam.shown.value(0).second));
    QCOMPARE(node->ReadInterval, 10u);
    QCOMPARE(node->PortId, QStringLiteral("10.0.0.5:502"));
}

void tst_ChannelDialog::showRunningModbusTcpChannel()
{
    const int port = registry->RegisterPort("192.168.1.10:502");
    AddChannel(port, "Other");
    TChannelSlot &slot = AddChannel(port, "Flow");
    slot.CommType = 2;
    slot.GroupName = "Plant";
    slot.ReadInterval = 1500;
    slot.ResponseTime = 40;
    slot.TimeOut = 900;
    slot.SlaveId = 17;
    slot.Function = 4;
    slot.Offset = 65535;
    slot.IOType = 6;
    slot.FormatFloat = "3";
    slot.NewFileInterval = 15;
    slot.NewFolderInterval = 12;
    slot.TitleName = "bar";
    slot.Directory = QDir::toNativeSeparators(home.path());
    slot.LogOnlyChanges = true;
    slot.PointColor = 0x00FF8000;
    slot.BackgroundColor = 0xFFFFFF;
    slot.GridColor = 0x808080;
    slot.AxisColor = 0x800000;
    slot.Active = true;

    dialog->PrepareNewChannel();
    dialog->SetNodeText("10.9.9.9:502");
    dialog->ShowChannelSettings(slot);

    QCOMPARE(dialog->windowTitle(), QStringLiteral("Flow Settings"));
    QCOMPARE(dialog->CommType(), 2);
    QCOMPARE(dialog->ModbusPage()->ComboBox1->text(), QStringLiteral("192.168.1.10:502"));
    QCOMPARE(dialog->CurrentPortIndex(), port);
    QCOMPARE(dialog->CurrentSlotIndex(), 1);
    QCOMPARE(dialog->ChannelPage()->ReadInterval_Edit->text(), QStringLiteral("1,500"));
    QCOMPARE(dialog->ChannelPage()->TimeOut_Edit->text(), QStringLiteral("900"));
    QCOMPARE(dialog->ModbusPage()->SlaveID_Edit->text(), QStringLiteral("17"));
    QCOMPARE(dialog->ModbusPage()->Function_Edit->currentIndex(), 2);
    QCOMPARE(dialog->ModbusPage()->Offset_Edit->text(), QStringLiteral("65535"));
    QCOMPARE(dialog->ModbusPage()->IOType_ComboBox->currentIndex(), 6);

    QCOMPARE(dialog->PointColor(), 0x00FF8000u);
    QCOMPARE(dialog->BackgroundColor(), 0xFFFFFFu);
    QCOMPARE(dialog->GridColor(), 0x808080u);
    QCOMPARE(dialog->AxisColor(), 0x800000u);
    QCOMPARE(dialog->LoggingPage()->ComboValueFormat->currentIndex(), 3);
    QCOMPARE(dialog->LoggingPage()->EditFileInterval->text(), QStringLiteral("15"));
    QCOMPARE(dialog->LoggingPage()->EditFolderInterval->text(), QStringLiteral("12"));
    QCOMPARE(dialog->LoggingPage()->EditTitleName->text(), QStringLiteral("bar"));
    QCOMPARE(QDir(dialog->Directory()), QDir(home.path()));
    QVERIFY(dialog->LoggingPage()->logChangesOnly->isChecked());

    for (QGroupBox *group : {dialog->ChannelPage()->Group, dialog->ModbusPage()->Group, dialog->ChartPage()->Group,
                             dialog->LoggingPage()->Group})
        QVERIFY(!group->isEnabled());
    QVERIFY(!dialog->StartLogging_Action->isEnabled());
    QVERIFY(!dialog->OpenFromFile_Action->isEnabled());
    QVERIFY(dialog->StopLogging_Action->isEnabled());
    QCOMPARE(dialog->PageControl1()->toolTip(), TAddNewDeviceForm::EditHint);
    QCOMPARE(dialog->ModbusPage()->Group->toolTip(), TAddNewDeviceForm::EditHint);

    // Once stopped the pages unlock and the hint goes.
    slot.Active = false;
    dialog->ShowChannelSettings(slot);
    QVERIFY(dialog->ModbusPage()->Group->isEnabled());
    QVERIFY(dialog->StartLogging_Action->isEnabled());
    QVERIFY(!dialog->StopLogging_Action->isEnabled());
    QVERIFY(dialog->PageControl1()->toolTip().isEmpty());
}

void tst_ChannelDialog::showRtuOverTcpChannelShowsItsOwnNode()
{
    const int port = registry->RegisterPort("10.0.0.5:502");
    TChannelSlot &slot = AddChannel(port, "Level");
    slot.CommType = 1;
    slot.ComPort = "010.0.0.05:502";
    dialog->SetNodeText("192.168.1.10:502");
    dialog->ShowChannelSettings(slot);
    QCOMPARE(dialog->CommType(), 1);
    QCOMPARE(dialog->ModbusPage()->ComboBox1->text(), QStringLiteral("10.0.0.5:502"));
    QCOMPARE(dialog->CurrentSlotIndex(), 0);
}

void tst_ChannelDialog::chartPageTicksChannelsDrawnInTheWindow()
{
    const int first = registry->RegisterPort("10.0.0.5:502");
    const int second = registry->RegisterPort("10.0.0.6:502");
    TChannelSlot &a = AddChannel(first, "A");
    AddChannel(first, "B");
    TChannelSlot &c = AddChannel(second, "C");
    c.CommType = 2;
    a.setChartBindings({{"A", first, 0}, {"A", second, 0}});

    dialog->ShowChannelSettings(c);
    QStringList ticked;
    for (QTreeWidgetItem *item : dialog->ChartListItems()) {
        if (item->checkState(0) == Qt::Checked)
            ticked << item->text(0);
    }
    QCOMPARE(ticked, QStringList({"A", "C"}));
    QVERIFY(dialog->ChartPage()->ChannelsListView->isEnabled());

    // A new channel has no window yet: the list is unticked, also when a
    // removed channel left an empty name on the port.
    registry->ChannelNames[second].append(QString());
    dialog->PrepareNewChannel();
    dialog->ModbusPage()->SetCommType(2);
    dialog->SetNodeText("10.0.0.6:502");
    QCOMPARE(dialog->CurrentSlotIndex(), -1);
    dialog->RefreshPages();
    QCOMPARE(dialog->PointColor(), 0x0000FFu);
    for (QTreeWidgetItem *item : dialog->ChartListItems())
        QCOMPARE(item->checkState(0), Qt::Unchecked);

    dialog->RemoveChartListItems("B");
    QCOMPARE(dialog->ChartListItems().size(), 2);
    const TSeriesInfo info = TAddNewDeviceForm::SeriesInfoOf(dialog->ChartListItems().at(1));
    QCOMPARE(info, (TSeriesInfo{"C", second, 0}));
}

void tst_ChannelDialog::colourButtonTakesTheChosenColour()
{
    dialog->PrepareNewChannel();
    dialog->colourAnswer = 0x00FF8000;
    dialog->ChartPage()->BackgroundColor_Button->click();
    QCOMPARE(dialog->BackgroundColor(), 0x00FF8000u);
    dialog->colourAnswer.reset(); // cancelled
    dialog->ChartPage()->BackgroundColor_Button->click();
    QCOMPARE(dialog->BackgroundColor(), 0x00FF8000u);
    QCOMPARE(dialog->PointColor(), 0x0000FFu);
}

void tst_ChannelDialog::createNewFolder()
{
    const QString base = home.filePath("Tree");
    QVERIFY(QDir().mkpath(base));
    dialog->PrepareNewChannel();
    dialog->LoggingPage()->ShowFolder(base);

    dialog->folderAnswer = QStringLiteral("Run 1");
    dialog->LoggingPage()->CreateFolder_Action->trigger();
    QVERIFY(seam.shown.isEmpty());
    QVERIFY(QFileInfo(base + "/Run 1").isDir());
    QCOMPARE(QDir(dialog->Directory()), QDir(base + "/Run 1"));

    dialog->LoggingPage()->ShowFolder(base);
    dialog->LoggingPage()->CreateFolder_Action->trigger();
    QCOMPARE(seam.shown.value(0), qMakePair(QStringLiteral("Error"), QStringLiteral("Folder name already exists.")));

    seam.shown.clear();
    dialog->folderAnswer = QStringLiteral("../Escaped");
    dialog->LoggingPage()->CreateFolder_Action->trigger();
    QCOMPARE(seam.shown.value(0), qMakePair(QStringLiteral("Error"), QStringLiteral("Can not create folder.")));
    QVERIFY(!QFileInfo::exists(home.filePath("Escaped")));

    seam.shown.clear();
    dialog->folderAnswer.reset(); // cancelled
    dialog->LoggingPage()->CreateFolder_Action->trigger();
    QVERIFY(seam.shown.isEmpty());
    QCOMPARE(QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"Run 1"}));
}

void tst_ChannelDialog::configureRefusesAPortThatCannotBeOpened()
{
    dialog->PrepareNewChannel();
    dialog->ModbusPage()->COMPort_ComboBox->setCurrentIndex(-1);
    dialog->ModbusPage()->Configure_Button->click();
    QVERIFY(seam.shown.isEmpty()); // no port named: nothing happens

    const QString missing = QStringLiteral("/dev/kestrova-no-such-tty");
    dialog->SelectPort(missing);
    dialog->ModbusPage()->Configure_Button->click();
    QCOMPARE(seam.shown.value(0),
             qMakePair(QStringLiteral("Error"), missing + QStringLiteral(" is probably using by another application!")));
    QVERIFY(registry->PortList.isEmpty());
}

void tst_ChannelDialog::configureRegistersAnOpenablePort()
{
    TPtyPair line;
    QVERIFY2(line.isReady(), qPrintable(line.errorText()));
    TComportForm serialDialog(*registry);
    TFormEthernetList nodeDialog(*registry);
    dialog->SetPortDialogs(&serialDialog, &nodeDialog);
    dialog->PrepareNewChannel();
    dialog->SelectPort(line.endA());
    dialog->ModbusPage()->Configure_Button->click();
    QVERIFY2(seam.shown.isEmpty(), qPrintable(seam.shown.value(0).second));
    QCOMPARE(registry->PortList, QStringList({line.endA()}));
    QVERIFY(serialDialog.isVisible());
    QCOMPARE(serialDialog.windowTitle(), line.endA() + QStringLiteral(" Properties"));

    // A second "Configure" on the same port registers nothing more.
    serialDialog.hide();
    dialog->ModbusPage()->Configure_Button->click();
    QCOMPARE(registry->PortList.size(), 1);
    QVERIFY(serialDialog.isVisible());
    dialog->SetPortDialogs(nullptr, nullptr);
}

void tst_ChannelDialog::confRegistersANewNode()
{
    TComportForm serialDialog(*registry);
    TFormEthernetList nodeDialog(*registry);
    dialog->SetPortDialogs(&serialDialog, &nodeDialog);
    dialog->PrepareNewChannel();
    dialog->ModbusPage()->RadioGroup1->button(2)->click();

    dialog->ModbusPage()->ConfNode_Button->click(); // empty node: nothing happens
    QVERIFY(!nodeDialog.isVisible());
    QVERIFY(registry->PortList.isEmpty());

    dialog->SetNodeText("10.0.0.300:502");
    dialog->ModbusPage()->ConfNode_Button->click();
    QCOMPARE(seam.shown.size(), 1);
    QCOMPARE(seam.shown[0].first, QStringLiteral("Warning"));
    QVERIFY(registry->PortList.isEmpty());

    dialog->SetNodeText("010.0.0.7:0502");
    dialog->ModbusPage()->ConfNode_Button->click();
    QCOMPARE(registry->PortList, QStringList({"10.0.0.7:502"}));
    QVERIFY(nodeDialog.isVisible());
    QCOMPARE(nodeDialog.Edit2->text(), QStringLiteral("10"));
    QCOMPARE(nodeDialog.Edit5->text(), QStringLiteral("7"));
    QCOMPARE(nodeDialog.Edit1->text(), QStringLiteral("502"));

    nodeDialog.hide();
    dialog->ModbusPage()->AddNode_Button->click();
    QVERIFY(nodeDialog.isVisible());
    QVERIFY(nodeDialog.Edit2->text().isEmpty());
    QVERIFY(nodeDialog.Edit1->text().isEmpty());
    QCOMPARE(nodeDialog.RadioGroup1->checkedId(), 0);
    dialog->SetPortDialogs(nullptr, nullptr);
}

QTEST_MAIN(tst_ChannelDialog)
#include "tst_channeldialog.moc"
