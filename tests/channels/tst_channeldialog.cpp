#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "channels/ChannelDialog.h"
#include "channels/ChannelDialogPages.h"
#include "channels/ColourSquare.h"
#include "channels/EthernetNodeDialog.h"
#include "channels/SerialPortDialog.h"
#include "config/KestrovaPaths.h"
#include "config/MessageSeam.h"
#include "config/ValueFile.h"
#include "tests/peers/TestPeers.h"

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
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

class RecordingSeam final : public MessageSeam {
public:
    void show(const QString &caption, const QString &text) override { shown.append({caption, text}); }
    bool ask(const QString &caption, const QString &text) override
    {
        show(caption, text);
        return false;
    }
    void showWithErrorIcon(const QString &caption, const QString &text) override
    {
        ++withErrorIcon;
        show(caption, text);
    }
    QList<QPair<QString, QString>> shown;
    int withErrorIcon = 0;
};

// The dialog with its choosers answered by the test.
class TestDialog final : public ChannelDialog {
public:
    using ChannelDialog::ChannelDialog;

    std::optional<uint32_t> colourAnswer;
    std::optional<QString> folderAnswer;
    QString fileAnswer;

protected:
    std::optional<uint32_t> chooseColour(uint32_t) override { return colourAnswer; }
    std::optional<QString> askFolderName() override { return folderAnswer; }
    QString chooseChannelFile() override { return fileAnswer; }
};

QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

QStringList fileKeys(const QString &path)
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
    void newReadingChoicesAreStoredAndRestored_data();
    void newReadingChoicesAreStoredAndRestored();
    void loadReportsAMalformedColour();
    void validation_data();
    void validation();
    void validDefinitionConverts();
    void scalingPreviewFollowsTheFields();
    void scalingIsStoredWithAPointAndShownWithTheLocales();
    void showRunningModbusTcpChannel();
    void showRtuOverTcpChannelShowsItsOwnNode();
    void chartPageTicksChannelsDrawnInTheWindow();
    void colourButtonTakesTheChosenColour();
    void createNewFolder();
    void configureRefusesAPortThatCannotBeOpened();
    void configureRegistersAnOpenablePort();
    void confRegistersANewNode();

private:
    void fillValidChannel(const QString &name = QStringLiteral("Flow"));
    ChannelSlot &addChannel(int port, const QString &name);

    QTemporaryDir home;
    RecordingSeam seam;
    std::unique_ptr<PortRegistry> registry;
    std::unique_ptr<TestDialog> dialog;
};

void tst_ChannelDialog::initTestCase()
{
    QVERIFY(home.isValid());
    qputenv("KESTROVA_HOME", home.path().toLocal8Bit());
    // The read interval is typed with the locale's separator; "," tells it from a plain "."
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    MessageSeam::install(&seam);
}

void tst_ChannelDialog::init()
{
    seam.shown.clear();
    seam.withErrorIcon = 0;
    registry = std::make_unique<PortRegistry>();
    dialog = std::make_unique<TestDialog>(*registry);
}

void tst_ChannelDialog::cleanup()
{
    dialog.reset();
    registry.reset();
    QDir(KestrovaPaths::channelsFolder()).removeRecursively();
}

void tst_ChannelDialog::fillValidChannel(const QString &name)
{
    dialog->prepareNewChannel();
    ChannelPage *channel = dialog->channelPage();
    ModbusPage *modbus = dialog->modbusPage();
    LoggingPage *logging = dialog->loggingPage();
    channel->channelNameEdit->setText(name);
    channel->groupNameEdit->setText(QStringLiteral("Plant"));
    channel->readIntervalEdit->setText(QStringLiteral("1,5"));
    channel->responseTimeEdit->setText(QStringLiteral("50"));
    channel->timeOutEdit->setText(QStringLiteral("500"));
    dialog->selectPort(modbus->portCombo->itemText(0));
    modbus->slaveIdEdit->setText(QStringLiteral("7"));
    modbus->functionCombo->setCurrentIndex(1);
    modbus->offsetEdit->setText(QStringLiteral("10"));
    modbus->ioTypeCombo->setCurrentIndex(4);
    logging->valueFormatCombo->setCurrentIndex(2);
    logging->fileIntervalEdit->setText(QStringLiteral("60"));
    logging->folderIntervalEdit->setText(QStringLiteral("24"));
    logging->titleNameEdit->setText(QStringLiteral("m3/h"));
}

ChannelSlot &tst_ChannelDialog::addChannel(int port, const QString &name)
{
    const int slot = registry->channelNames(port).count();
    registry->channelNames(port).append(name);
    ChannelSlot &record = registry->slot({port, slot});
    record.channelName = name;
    record.comPort = registry->ports()[port];
    record.setChartBindings({{name, {port, slot}}});
    dialog->addChartListItem({name, port, slot});
    return record;
}

void tst_ChannelDialog::pagesAndToolbar()
{
    QTabWidget *pages = dialog->pageTabs();
    QCOMPARE(pages->count(), 4);
    QCOMPARE(pages->tabText(0), QStringLiteral("Channel && Device"));
    QCOMPARE(pages->tabText(1), QStringLiteral("Modbus"));
    QCOMPARE(pages->tabText(2), QStringLiteral("Chart"));
    QCOMPARE(pages->tabText(3), QStringLiteral("Logging"));

    const QList<QAction *> buttons = {dialog->previousPageAction, dialog->nextPageAction,
                                      dialog->openFromFileAction, dialog->saveToFileAction,
                                      dialog->startLoggingAction, dialog->stopLoggingAction,
                                      dialog->removeChannelAction};
    QStringList hints;
    for (const QAction *button : buttons)
        hints << button->toolTip();
    QCOMPARE(hints, QStringList({"Previous Page", "Next Page", "Open From File", "Save To File", "Start Logging",
                                 "Stop Logging", "Remove Channel"}));
    QCOMPARE(dialog->size(), QSize(474, 371));
    QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(dialog->chartPage()->channelsList->headerItem()->text(0), QStringLiteral("Channel Name"));
    QCOMPARE(dialog->chartPage()->channelsList->toolTip(),
             QStringLiteral("Select channels to observe in graph panel"));
    // The list draws the ticked channels into this channel's window, and its caption says so.
    QLabel *caption = dialog->chartPage()->channelsListCaption;
    QCOMPARE(caption->text(), QStringLiteral("Also draw the ticked channels in this channel's window:"));
    QCOMPARE(caption->buddy(), dialog->chartPage()->channelsList);
}

void tst_ChannelDialog::listItems_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("function") << "function"
                              << QStringList{"Read Coils (0xxxx)", "Read Holding Registers (4XXXX)",
                                             "Read Input Registers (3XXXX)", "Read Discrete Inputs (1XXXX)"};
    QTest::newRow("io type") << "iotype"
                             << QStringList{"Signed Integer                 S16", "Unsigned Integer             U16",
                                            "Signed Long                    L32", "Unsigned Long                UL32",
                                            "Float                                F32",
                                            "Reverse Unsigned Long  RUL32", "Reverse Long                  RL32",
                                            "Signed Long Long             L64", "Unsigned Long Long         UL64",
                                            "Double                             F64", "Reverse Float                   RF32",
                                            "Reverse Long Long           RL64", "Reverse Unsigned Long Long  RUL64",
                                            "Reverse Double                RF64"};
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
        for (QAbstractButton *button : dialog->modbusPage()->protocolGroup->buttons())
            shown << button->text();
    } else {
        QComboBox *combo = list == "function" ? dialog->modbusPage()->functionCombo
                         : list == "iotype"   ? dialog->modbusPage()->ioTypeCombo
                                              : dialog->loggingPage()->valueFormatCombo;
        QVERIFY2(!combo->isEditable(), "a list to choose from only");
        shown = comboItems(combo);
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
    // Number fields keep what is typed, to be refused by name and range, never read as another number.
    QTest::newRow("read interval") << "interval" << "0,0a7.5s" << "0,0a7.5s";
    QTest::newRow("read interval beyond 7 characters") << "interval" << "12345678" << "12345678";
    QTest::newRow("response time") << "response" << "1x23" << "1x23";
    QTest::newRow("timeout keeps a") << "timeout" << "5a0" << "5a0";
    QTest::newRow("slave id") << "slave" << "-7,1" << "-7,1";
    QTest::newRow("offset beyond 6 characters") << "offset" << "1234567" << "1234567";
    QTest::newRow("file interval") << "file" << "6e0.5" << "6e0.5";
    QTest::newRow("folder interval 1.5") << "folder" << "1.5" << "1.5";
    QTest::newRow("folder interval a-1.5") << "folder" << "a-1.5" << "a-1.5";
}

void tst_ChannelDialog::inputFilters()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    dialog->prepareNewChannel();
    const QHash<QString, QLineEdit *> edits = {
        {"name", dialog->channelPage()->channelNameEdit},     {"group", dialog->channelPage()->groupNameEdit},
        {"interval", dialog->channelPage()->readIntervalEdit}, {"response", dialog->channelPage()->responseTimeEdit},
        {"timeout", dialog->channelPage()->timeOutEdit},       {"slave", dialog->modbusPage()->slaveIdEdit},
        {"offset", dialog->modbusPage()->offsetEdit},          {"file", dialog->loggingPage()->fileIntervalEdit},
        {"folder", dialog->loggingPage()->folderIntervalEdit},
    };
    QLineEdit *edit = edits.value(field);
    QVERIFY(edit);
    edit->clear();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), kept);
}

void tst_ChannelDialog::prepareNewChannelDefaults()
{
    QDir(KestrovaPaths::logFolder()).removeRecursively();
    dialog->modbusPage()->ioTypeCombo->setCurrentIndex(3);
    dialog->loggingPage()->logChangesOnlyBox->setChecked(true);
    dialog->channelPage()->channelNameEdit->setText("Old");
    dialog->modbusPage()->setCommType(CommType::ModbusTcp);
    dialog->modbusPage()->nodeEdit->setText("10.0.0.1:502");
    dialog->chartPage()->channelColorSwatch->setColour(0x123456);

    dialog->prepareNewChannel();
    dialog->prepareNewChannel();

    QCOMPARE(dialog->windowTitle(), QStringLiteral("Add New Channel"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->commType(), CommType::Serial);
    QCOMPARE(dialog->channelPage()->readIntervalEdit->text(), QStringLiteral("0,070"));
    QVERIFY(dialog->channelPage()->channelNameEdit->text().isEmpty());
    QVERIFY(dialog->modbusPage()->nodeEdit->text().isEmpty());
    QCOMPARE(dialog->modbusPage()->portCombo->currentIndex(), -1);
    QCOMPARE(dialog->modbusPage()->functionCombo->currentIndex(), -1);
    QCOMPARE(dialog->loggingPage()->valueFormatCombo->currentIndex(), -1);
    QCOMPARE(dialog->modbusPage()->ioTypeCombo->currentIndex(), 3);
    QVERIFY(dialog->loggingPage()->logChangesOnlyBox->isChecked());

    // Red on black, a green grid, yellow axes.
    QCOMPARE(dialog->chartColours(), (ChartColours{0x0000FF, 0x000000, 0x008000, 0x00FFFF}));

    QVERIFY(QFileInfo(KestrovaPaths::logFolder()).isDir());
    QCOMPARE(QDir(dialog->directory()), QDir(KestrovaPaths::logFolder()));
    QVERIFY(dialog->startLoggingAction->isEnabled());
    QVERIFY(!dialog->stopLoggingAction->isEnabled());
    QVERIFY(dialog->openFromFileAction->isEnabled());
    QVERIFY(dialog->channelPage()->group->isEnabled());
    QVERIFY(dialog->pageTabs()->toolTip().isEmpty());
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
    dialog->prepareNewChannel();
    dialog->modbusPage()->protocolGroup->button(kind)->click();
    const ModbusPage *modbus = dialog->modbusPage();
    const bool serial = kind == 0;
    QCOMPARE(modbus->portCombo->isEnabled(), serial);
    QCOMPARE(modbus->configureButton->isEnabled(), serial);
    QCOMPARE(modbus->nodeEdit->isEnabled(), !serial);
    QCOMPARE(modbus->configureNodeButton->isEnabled(), !serial);
    QCOMPARE(modbus->addNodeButton->isEnabled(), !serial);
}

void tst_ChannelDialog::pageButtonsStopAtTheEnds()
{
    QTabWidget *pages = dialog->pageTabs();
    pages->setCurrentIndex(0);
    dialog->previousPageAction->trigger();
    QCOMPARE(pages->currentIndex(), 0);
    for (int i = 0; i < 5; ++i)
        dialog->nextPageAction->trigger();
    QCOMPARE(pages->currentIndex(), 3);
    dialog->previousPageAction->trigger();
    QCOMPARE(pages->currentIndex(), 2);
}

void tst_ChannelDialog::saveWritesTheKeysAndLoadRestoresTheControls()
{
    fillValidChannel();
    dialog->modbusPage()->setCommType(CommType::SerialFramesOverTcp);
    dialog->setNodeText("192.168.001.010:0502");
    dialog->chartPage()->gridColorSwatch->setColour(0x00FF8000);
    dialog->loggingPage()->logChangesOnlyBox->setChecked(true);
    const QString logFolder = home.filePath("Logs/Flow");
    QVERIFY(QDir().mkpath(logFolder));
    dialog->loggingPage()->showFolder(logFolder);
    const ChannelFileFields saved = dialog->dialogFields();

    dialog->saveToFileAction->trigger();
    QVERIFY2(seam.shown.isEmpty(), qPrintable(seam.shown.value(0).second));
    const QString path = KestrovaPaths::channelsFolder() + "Flow.chn";
    QCOMPARE(fileKeys(path),
             QStringList({"ChannelName", "GroupName", "ReadInterval", "ResponseTime", "TimeOut", "CommType", "ComPort",
                          "SlaveId", "Function", "Offset", "IOType", "Directory", "PointColor", "BackgroundColor",
                          "GridColor", "AxisColor", "FormatFloat", "NewFileInterval", "NewFolderInterval",
                          "TitleName", "LogOnlyChanges"}));

    dialog->prepareNewChannel();
    QVERIFY(dialog->dialogFields() != saved);
    dialog->fileAnswer = path;
    dialog->openFromFileAction->trigger();
    QVERIFY(seam.shown.isEmpty());
    QCOMPARE(dialog->dialogFields(), saved);
    QCOMPARE(dialog->modbusPage()->nodeEdit->text(), QStringLiteral("192.168.001.010:0502"));
    QCOMPARE(dialog->dialogPortId(), QStringLiteral("192.168.1.10:502"));
}

void tst_ChannelDialog::newReadingChoicesAreStoredAndRestored_data()
{
    QTest::addColumn<QString>("functionItem");
    QTest::addColumn<QString>("typeCode");
    QTest::addColumn<bool>("byteSwap");
    QTest::addColumn<QString>("storedFunction");
    QTest::addColumn<QString>("storedType");
    QTest::newRow("discrete inputs") << "Read Discrete Inputs (1XXXX)" << "S16" << false << "3" << "0";
    QTest::newRow("L64") << "Read Holding Registers (4XXXX)" << "L64" << false << "1" << "7";
    QTest::newRow("UL64, bytes swapped") << "Read Input Registers (3XXXX)" << "UL64" << true << "2" << "8";
    QTest::newRow("F64") << "Read Holding Registers (4XXXX)" << "F64" << false << "1" << "9";
    QTest::newRow("RF32, bytes swapped") << "Read Holding Registers (4XXXX)" << "RF32" << true << "1" << "10";
    QTest::newRow("RL64") << "Read Holding Registers (4XXXX)" << "RL64" << false << "1" << "11";
    QTest::newRow("RUL64") << "Read Holding Registers (4XXXX)" << "RUL64" << false << "1" << "12";
    QTest::newRow("RF64, bytes swapped") << "Read Input Registers (3XXXX)" << "RF64" << true << "2" << "13";
    QTest::newRow("S16, bytes swapped") << "Read Holding Registers (4XXXX)" << "S16" << true << "1" << "0";
}

// The operator picks from the lists and ticks the box; the channel file keeps
// the stored numbers, and opening it shows the same choices again.
void tst_ChannelDialog::newReadingChoicesAreStoredAndRestored()
{
    QFETCH(QString, functionItem);
    QFETCH(QString, typeCode);
    QFETCH(bool, byteSwap);
    QFETCH(QString, storedFunction);
    QFETCH(QString, storedType);
    fillValidChannel();
    QComboBox *functions = dialog->modbusPage()->functionCombo;
    QComboBox *types = dialog->modbusPage()->ioTypeCombo;
    QCheckBox *swapBox = dialog->modbusPage()->byteSwapBox;
    functions->setCurrentIndex(functions->findText(functionItem));
    QVERIFY(functions->currentIndex() >= 0);
    int typeIndex = -1;
    for (int i = 0; i < types->count(); ++i)
        if (types->itemText(i).section(QLatin1Char(' '), -1) == typeCode)
            typeIndex = i;
    QVERIFY(typeIndex >= 0);
    types->setCurrentIndex(typeIndex);
    if (swapBox->isChecked() != byteSwap)
        QTest::mouseClick(swapBox, Qt::LeftButton, {}, swapBox->rect().center());
    QCOMPARE(swapBox->isChecked(), byteSwap);

    dialog->saveToFileAction->trigger();
    QVERIFY2(seam.shown.isEmpty(), qPrintable(seam.shown.value(0).second));
    const QString path = KestrovaPaths::channelsFolder() + "Flow.chn";
    ValueFile file;
    QVERIFY(file.load(path));
    QCOMPARE(file.value(QStringLiteral("Function")), storedFunction);
    QCOMPARE(file.value(QStringLiteral("IOType")), storedType);
    QCOMPARE(file.value(QStringLiteral("ByteSwap")), byteSwap ? QStringLiteral("1") : QString());
    QCOMPARE(fileKeys(path).contains(QStringLiteral("ByteSwap")), byteSwap);

    dialog->prepareNewChannel();
    QVERIFY(!swapBox->isChecked());
    dialog->fileAnswer = path;
    dialog->openFromFileAction->trigger();
    QVERIFY(seam.shown.isEmpty());
    QCOMPARE(functions->currentText(), functionItem);
    QCOMPARE(types->currentIndex(), storedType.toInt());
    QCOMPARE(swapBox->isChecked(), byteSwap);
    const std::optional<ChannelSettings> settings = dialog->validatedSettings();
    QVERIFY(settings);
    QCOMPARE(settings->byteSwap, byteSwap);
    QCOMPARE(settings->quantity, registerCount(settings->ioType));
}

void tst_ChannelDialog::loadReportsAMalformedColour()
{
    const QString path = home.filePath("Broken.chn");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("ChannelName=Broken\r\nCommType=2\r\nComport=10.0.0.5:502\r\nPointColor=reddish\r\n"
               "GridColor=clLime\r\nTitleName=t\r\n");
    file.close();
    dialog->prepareNewChannel();
    QVERIFY(!dialog->loadChannelFile(path));
    QCOMPARE(seam.shown.size(), 1);
    QCOMPARE(seam.shown[0].first, QStringLiteral("Error"));
    QVERIFY2(seam.shown[0].second.contains("PointColor"), qPrintable(seam.shown[0].second));
    QCOMPARE(dialog->channelPage()->channelNameEdit->text(), QStringLiteral("Broken"));
    QCOMPARE(dialog->commType(), CommType::ModbusTcp);
    QCOMPARE(dialog->modbusPage()->nodeEdit->text(), QStringLiteral("10.0.0.5:502"));
    QCOMPARE(dialog->chartColours().grid, 0x00FF00u);
    QCOMPARE(dialog->loggingPage()->fileIntervalEdit->text(), QStringLiteral("60"));
    QCOMPARE(dialog->loggingPage()->folderIntervalEdit->text(), QStringLiteral("24"));

    seam.shown.clear();
    QVERIFY(!dialog->loadChannelFile(home.filePath("Missing.chn")));
    QCOMPARE(seam.shown.size(), 1);
    QCOMPARE(seam.shown[0].first, QStringLiteral("Error"));
}

void tst_ChannelDialog::validation_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("no channel name") << "name" << "" << "Please fill required parameters!\nStill empty: Channel Name.";
    QTest::newRow("no group") << "group" << "" << "Please fill required parameters!\nStill empty: Group Name.";
    QTest::newRow("no timeout") << "timeout" << "" << "Please fill required parameters!\nStill empty: Timeout.";
    QTest::newRow("no function") << "function" << "-1" << "Please fill required parameters!\nStill empty: Function.";
    QTest::newRow("no port") << "port" << "" << "Please fill required parameters!\nStill empty: COM Port.";
    QTest::newRow("no node") << "node" << "" << "Please fill required parameters!\nStill empty: Ethernet Node.";
    QTest::newRow("two empty") << "nameandoffset" << ""
                               << "Please fill required parameters!\nStill empty: Channel Name, Offset.";
    QTest::newRow("name with a path") << "name" << "../Flow" << "must not contain";
    QTest::newRow("interval below 10 ms") << "interval" << "0,009" << "Min interval time is 10 msec!";
    QTest::newRow("interval not a number")
        << "interval" << "0,0,1"
        << "The Read Interval \"0,0,1\" is not allowed: it must be a number of seconds from 0,010 to 9999999";
    QTest::newRow("interval with the other separator") << "interval" << "0.070" << "written with \",\"";
    QTest::newRow("interval above the hint") << "interval" << "10000000" << "from 0,010 to 9999999";
    QTest::newRow("response time 0") << "response" << "0"
                                     << "The Response Time \"0\" is not allowed: it must be a whole number of "
                                        "milliseconds from 1 to 999.";
    QTest::newRow("response time 1000") << "response" << "1000" << "from 1 to 999";
    QTest::newRow("response time real") << "response" << "49,9" << "whole number of milliseconds";
    QTest::newRow("timeout letters") << "timeout" << "5a0" << "The Timeout \"5a0\" is not allowed";
    QTest::newRow("timeout 10000") << "timeout" << "10000" << "from 1 to 9999";
    QTest::newRow("slave id 248") << "slave" << "248"
                                  << "The Slave ID \"248\" is not allowed: it must be a whole number from 1 to 247.";
    QTest::newRow("slave id negative") << "slave" << "-7" << "from 1 to 247";
    QTest::newRow("offset 65536") << "offset" << "65536" << "The Offset \"65536\" is not allowed";
    QTest::newRow("file interval empty") << "file" << "" << "The New File Interval \"\" is not allowed";
    QTest::newRow("file interval real") << "file" << "1,5" << "minutes from 0 to 999999";
    QTest::newRow("folder interval empty") << "folder" << "" << "New Folder Interval";
    QTest::newRow("folder interval 1.5")
        << "folder" << "1.5"
        << "The New Folder Interval \"1.5\" is not allowed: it must be a whole number of hours from 0 to 9999.";
    QTest::newRow("folder interval a-1.5") << "folder" << "a-1.5" << "The New Folder Interval \"a-1.5\"";
    QTest::newRow("folder interval 10000") << "folder" << "10000" << "hours from 0 to 9999";
    QTest::newRow("no value format") << "format" << "-1" << "Value Format";
    QTest::newRow("octet above 255") << "node" << "192.168.1.256:502" << "a.b.c.d:port";
    QTest::newRow("port 0") << "node" << "192.168.1.2:0" << "a.b.c.d:port";
    QTest::newRow("node without port") << "node" << "192.168.1.2" << "a.b.c.d:port";
    QTest::newRow("ASCII on Modbus TCP") << "asciinode" << "10.0.0.5:502" << "Modbus ASCII";
    QTest::newRow("scale 0") << "scale" << "0" << "The Scale must not be 0";
    QTest::newRow("scale 0,0") << "scale" << "0,0" << "The Scale must not be 0";
    QTest::newRow("scale no number") << "scale" << "1,2,3" << "The Scale \"1,2,3\" is not a number.";
    QTest::newRow("scale empty is 1, offset letters") << "scaleoffset" << "four"
                                                      << "The Scale Offset \"four\" is not a number.";
}

void tst_ChannelDialog::validation()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, message);
    fillValidChannel();
    ChannelPage *channel = dialog->channelPage();
    LoggingPage *logging = dialog->loggingPage();
    if (field == "name")
        channel->channelNameEdit->setText(value);
    else if (field == "group")
        channel->groupNameEdit->setText(value);
    else if (field == "nameandoffset") {
        channel->channelNameEdit->clear();
        dialog->modbusPage()->offsetEdit->clear();
    } else if (field == "timeout")
        channel->timeOutEdit->setText(value);
    else if (field == "response")
        channel->responseTimeEdit->setText(value);
    else if (field == "slave")
        dialog->modbusPage()->slaveIdEdit->setText(value);
    else if (field == "offset")
        dialog->modbusPage()->offsetEdit->setText(value);
    else if (field == "interval")
        channel->readIntervalEdit->setText(value);
    else if (field == "function")
        dialog->modbusPage()->functionCombo->setCurrentIndex(value.toInt());
    else if (field == "port")
        dialog->selectPort(value);
    else if (field == "file")
        logging->fileIntervalEdit->setText(value);
    else if (field == "folder")
        logging->folderIntervalEdit->setText(value);
    else if (field == "format")
        logging->valueFormatCombo->setCurrentIndex(value.toInt());
    else if (field == "scale")
        channel->scaleEdit->setText(value);
    else if (field == "scaleoffset") {
        channel->scaleEdit->clear();
        channel->scaleOffsetEdit->setText(value);
    }
    else if (field == "node" || field == "asciinode") {
        dialog->modbusPage()->setCommType(CommType::ModbusTcp);
        dialog->setNodeText(value);
        if (field == "asciinode") {
            const int port = registry->registerPort(value);
            registry->worker(port)->setProtocol(SerialProtocol::Ascii);
        }
    }

    dialog->startLoggingAction->trigger(); // nothing listens: starting is not the dialog's own work
    QVERIFY(seam.shown.isEmpty());
    QVERIFY(!dialog->validatedSettings());
    QCOMPARE(seam.shown.size(), 1);
    QCOMPARE(seam.shown[0].first, QStringLiteral("Warning"));
    QVERIFY2(seam.shown[0].second.contains(message), qPrintable(seam.shown[0].second));
    QCOMPARE(seam.withErrorIcon, 1); // a refused definition is told with the error icon

    seam.shown.clear();
    QVERIFY(!dialog->saveToFile());
    QCOMPARE(seam.shown.size(), 1);
    QVERIFY(QDir(KestrovaPaths::channelsFolder()).entryList(QDir::Files).isEmpty());
    QVERIFY(!QFileInfo::exists(home.filePath("Flow.chn")));
}

void tst_ChannelDialog::scalingPreviewFollowsTheFields()
{
    fillValidChannel();
    ChannelPage *channel = dialog->channelPage();
    QCOMPARE(channel->scaleEdit->text(), QStringLiteral("1"));
    QCOMPARE(channel->scaleOffsetEdit->text(), QStringLiteral("0"));
    QCOMPARE(channel->unitEdit->text(), QString());
    // F32 with two decimals, unscaled.
    QCOMPARE(channel->scalingPreview->text(), QStringLiteral("raw 16384 → 16384,00"));

    dialog->modbusPage()->ioTypeCombo->setCurrentIndex(1); // U16: 0 to 32768 counts for 0 to 20 bar
    channel->scaleEdit->clear();
    QTest::keyClicks(channel->scaleEdit, "0,0006103515625");
    QTest::keyClicks(channel->unitEdit, "bar");
    QCOMPARE(channel->scalingPreview->text(), QStringLiteral("raw 16384 → 10,00 bar"));
    dialog->loggingPage()->valueFormatCombo->setCurrentIndex(1);
    QCOMPARE(channel->scalingPreview->text(), QStringLiteral("raw 16384 → 10,0 bar"));
    channel->scaleOffsetEdit->setText(QStringLiteral("-2.5")); // a point is taken too
    QCOMPARE(channel->scalingPreview->text(), QStringLiteral("raw 16384 → 7,5 bar"));

    channel->scaleEdit->setText(QStringLiteral("0"));
    QVERIFY2(channel->scalingPreview->text().startsWith("The Scale must not be 0"),
             qPrintable(channel->scalingPreview->text()));
    channel->scaleEdit->setText(QStringLiteral("x"));
    QCOMPARE(channel->scalingPreview->text(), QStringLiteral("The Scale \"x\" is not a number."));
    dialog->modbusPage()->functionCombo->setCurrentIndex(0); // coils
    QCOMPARE(channel->scalingPreview->text(), QStringLiteral("bits are shown as 0 and 1, not scaled"));
}

void tst_ChannelDialog::scalingIsStoredWithAPointAndShownWithTheLocales()
{
    fillValidChannel();
    ChannelPage *channel = dialog->channelPage();
    channel->scaleEdit->setText(QStringLiteral("0,0006103515625"));
    channel->scaleOffsetEdit->setText(QStringLiteral("-2,5"));
    channel->unitEdit->setText(QStringLiteral("m³/h"));
    const ChannelFileFields fields = dialog->dialogFields();
    QCOMPARE(fields.scale, QStringLiteral("0.0006103515625"));
    QCOMPARE(fields.scaleOffset, QStringLiteral("-2.5"));
    QCOMPARE(fields.unit, QStringLiteral("m³/h"));
    const ChannelSettings converted = dialog->readDialog();
    QCOMPARE(converted.scaling, (ValueScaling{0.0006103515625, -2.5, QStringLiteral("m³/h")}));

    dialog->saveToFileAction->trigger();
    QVERIFY2(seam.shown.isEmpty(), qPrintable(seam.shown.value(0).second));
    const QString path = KestrovaPaths::channelsFolder() + "Flow.chn";
    dialog->prepareNewChannel();
    QCOMPARE(channel->scaleEdit->text(), QStringLiteral("1"));
    dialog->fileAnswer = path;
    dialog->openFromFileAction->trigger();
    QCOMPARE(channel->scaleEdit->text(), QStringLiteral("0,0006103515625"));
    QCOMPARE(channel->scaleOffsetEdit->text(), QStringLiteral("-2,5"));
    QCOMPARE(channel->unitEdit->text(), QStringLiteral("m³/h"));

    // The defaults typed out leave the file as an unscaled channel's.
    channel->scaleEdit->setText(QStringLiteral("1,0"));
    channel->scaleOffsetEdit->setText(QStringLiteral("0"));
    channel->unitEdit->clear();
    QCOMPARE(dialog->dialogFields().scale, QString());
    QCOMPARE(dialog->dialogFields().scaleOffset, QString());
}

void tst_ChannelDialog::validDefinitionConverts()
{
    fillValidChannel();
    const std::optional<ChannelSettings> settings = dialog->validatedSettings();
    QVERIFY2(settings, qPrintable(seam.shown.value(0).second));
    QVERIFY(seam.shown.isEmpty());
    QCOMPARE(settings->channelName, QStringLiteral("Flow"));
    QCOMPARE(settings->readInterval, 1500u);
    QCOMPARE(settings->function, ModbusFunction::ReadHoldingRegisters);
    QCOMPARE(settings->ioType, ValueType::F32);
    QCOMPARE(settings->quantity, 2);
    QCOMPARE(settings->portId, dialog->modbusPage()->portCombo->itemText(0));
    QCOMPARE(QDir(settings->directory), QDir(KestrovaPaths::logFolder()));

    // The smallest allowed interval, and a node in its canonical form.
    dialog->channelPage()->readIntervalEdit->setText("0,010");
    dialog->modbusPage()->setCommType(CommType::ModbusTcp);
    dialog->setNodeText("010.000.000.005:00502");
    const std::optional<ChannelSettings> node = dialog->validatedSettings();
    QVERIFY2(node, qPrintable(seam.shown.value(0).second));
    QCOMPARE(node->readInterval, 10u);
    QCOMPARE(node->portId, QStringLiteral("10.0.0.5:502"));

    // The largest interval the field's note offers, and the ends of the other ranges.
    dialog->channelPage()->readIntervalEdit->setText("9999999");
    dialog->channelPage()->responseTimeEdit->setText("999");
    dialog->channelPage()->timeOutEdit->setText("1");
    dialog->modbusPage()->offsetEdit->setText("65535");
    dialog->loggingPage()->folderIntervalEdit->setText("0");
    const std::optional<ChannelSettings> longest = dialog->validatedSettings();
    QVERIFY2(longest, qPrintable(seam.shown.value(0).second));
    QCOMPARE(longest->readInterval, uint64_t(9'999'999'000));
    QCOMPARE(longest->offset, 65535);
}

void tst_ChannelDialog::showRunningModbusTcpChannel()
{
    const int port = registry->registerPort("192.168.1.10:502");
    addChannel(port, "Other");
    ChannelSlot &slot = addChannel(port, "Flow");
    slot.commType = CommType::ModbusTcp;
    slot.groupName = "Plant";
    slot.readInterval = 1500;
    slot.responseTime = 40;
    slot.timeOut = 900;
    slot.slaveId = 17;
    slot.function = ModbusFunction::ReadInputRegisters;
    slot.offset = 65535;
    slot.ioType = ValueType::F64LowWordFirst;
    slot.byteSwap = true;
    slot.decimalsIndex = 3;
    slot.newFileInterval = 15;
    slot.newFolderInterval = 12;
    slot.titleName = "bar";
    slot.directory = QDir::toNativeSeparators(home.path());
    slot.logOnlyChanges = true;
    const ChartColours colours{0x00FF8000, 0xFFFFFF, 0x808080, 0x800000};
    slot.active = true;

    dialog->prepareNewChannel();
    dialog->setNodeText("10.9.9.9:502");
    dialog->showChannelSettings(slot, colours);

    QCOMPARE(dialog->windowTitle(), QStringLiteral("Flow Settings"));
    QCOMPARE(dialog->commType(), CommType::ModbusTcp);
    QCOMPARE(dialog->modbusPage()->nodeEdit->text(), QStringLiteral("192.168.1.10:502"));
    QCOMPARE(dialog->currentPortIndex(), port);
    QCOMPARE(dialog->currentChannel(), (ChannelPosition{port, 1}));
    QCOMPARE(dialog->channelPage()->readIntervalEdit->text(), QStringLiteral("1,500"));
    QCOMPARE(dialog->channelPage()->timeOutEdit->text(), QStringLiteral("900"));
    QCOMPARE(dialog->modbusPage()->slaveIdEdit->text(), QStringLiteral("17"));
    QCOMPARE(dialog->modbusPage()->functionCombo->currentIndex(), 2);
    QCOMPARE(dialog->modbusPage()->offsetEdit->text(), QStringLiteral("65535"));
    QCOMPARE(dialog->modbusPage()->ioTypeCombo->currentIndex(), 13);
    QVERIFY(dialog->modbusPage()->byteSwapBox->isChecked());

    QCOMPARE(dialog->chartColours(), colours);
    QCOMPARE(dialog->loggingPage()->valueFormatCombo->currentIndex(), 3);
    QCOMPARE(dialog->loggingPage()->fileIntervalEdit->text(), QStringLiteral("15"));
    QCOMPARE(dialog->loggingPage()->folderIntervalEdit->text(), QStringLiteral("12"));
    QCOMPARE(dialog->loggingPage()->titleNameEdit->text(), QStringLiteral("bar"));
    QCOMPARE(QDir(dialog->directory()), QDir(home.path()));
    QVERIFY(dialog->loggingPage()->logChangesOnlyBox->isChecked());

    for (QGroupBox *group : {dialog->channelPage()->group, dialog->modbusPage()->group, dialog->chartPage()->group,
                             dialog->loggingPage()->group})
        QVERIFY(!group->isEnabled());
    QVERIFY(!dialog->startLoggingAction->isEnabled());
    QVERIFY(!dialog->openFromFileAction->isEnabled());
    QVERIFY(dialog->stopLoggingAction->isEnabled());
    QCOMPARE(dialog->pageTabs()->toolTip(), ChannelDialog::EditHint);
    QCOMPARE(dialog->modbusPage()->group->toolTip(), ChannelDialog::EditHint);

    // Once stopped the pages unlock and the hint goes.
    slot.active = false;
    dialog->showChannelSettings(slot, colours);
    QVERIFY(dialog->modbusPage()->group->isEnabled());
    QVERIFY(dialog->startLoggingAction->isEnabled());
    QVERIFY(!dialog->stopLoggingAction->isEnabled());
    QVERIFY(dialog->pageTabs()->toolTip().isEmpty());
}

void tst_ChannelDialog::showRtuOverTcpChannelShowsItsOwnNode()
{
    const int port = registry->registerPort("10.0.0.5:502");
    ChannelSlot &slot = addChannel(port, "Level");
    slot.commType = CommType::SerialFramesOverTcp;
    slot.comPort = "010.0.0.05:502";
    dialog->setNodeText("192.168.1.10:502");
    dialog->pageTabs()->setCurrentIndex(3); // the page shown last
    dialog->showChannelSettings(slot, {});
    QCOMPARE(dialog->pageTabs()->currentIndex(), 0);
    QCOMPARE(dialog->commType(), CommType::SerialFramesOverTcp);
    QCOMPARE(dialog->modbusPage()->nodeEdit->text(), QStringLiteral("10.0.0.5:502"));
    QCOMPARE(dialog->currentChannel(), (ChannelPosition{port, 0}));
}

void tst_ChannelDialog::chartPageTicksChannelsDrawnInTheWindow()
{
    const int first = registry->registerPort("10.0.0.5:502");
    const int second = registry->registerPort("10.0.0.6:502");
    ChannelSlot &a = addChannel(first, "A");
    addChannel(first, "B");
    ChannelSlot &c = addChannel(second, "C");
    c.commType = CommType::ModbusTcp;
    a.setChartBindings({{"A", {first, 0}}, {"A", {second, 0}}});

    dialog->showChannelSettings(c, {});
    QStringList ticked;
    for (QTreeWidgetItem *item : dialog->chartListItems()) {
        if (item->checkState(0) == Qt::Checked)
            ticked << item->text(0);
    }
    QCOMPARE(ticked, QStringList({"A", "C"}));
    QVERIFY(dialog->chartPage()->channelsList->isEnabled());

    // A new channel has no window yet: the list is unticked, also when a
    // removed channel left an empty name on the port.
    registry->channelNames(second).append(QString());
    dialog->prepareNewChannel();
    dialog->modbusPage()->setCommType(CommType::ModbusTcp);
    dialog->setNodeText("10.0.0.6:502");
    QVERIFY(!dialog->currentChannel());
    dialog->refreshPages();
    QCOMPARE(dialog->chartColours().point, 0x0000FFu);
    for (QTreeWidgetItem *item : dialog->chartListItems())
        QCOMPARE(item->checkState(0), Qt::Unchecked);

    dialog->removeChartListItems("B");
    QCOMPARE(dialog->chartListItems().size(), 2);
    const ChartBinding info = ChannelDialog::seriesInfoOf(dialog->chartListItems().at(1));
    QCOMPARE(info, (ChartBinding{"C", {second, 0}}));
}

void tst_ChannelDialog::colourButtonTakesTheChosenColour()
{
    dialog->prepareNewChannel();
    dialog->colourAnswer = 0x00FF8000;
    dialog->chartPage()->backgroundColorButton->click();
    QCOMPARE(dialog->chartColours().background, 0x00FF8000u);
    dialog->colourAnswer.reset(); // cancelled
    dialog->chartPage()->backgroundColorButton->click();
    QCOMPARE(dialog->chartColours().background, 0x00FF8000u);
    QCOMPARE(dialog->chartColours().point, 0x0000FFu);
}

void tst_ChannelDialog::createNewFolder()
{
    const QString base = home.filePath("Tree");
    QVERIFY(QDir().mkpath(base));
    dialog->prepareNewChannel();
    dialog->loggingPage()->showFolder(base);

    dialog->folderAnswer = QStringLiteral("Run 1");
    dialog->loggingPage()->createFolderAction->trigger();
    QVERIFY(seam.shown.isEmpty());
    QVERIFY(QFileInfo(base + "/Run 1").isDir());
    QCOMPARE(QDir(dialog->directory()), QDir(base + "/Run 1"));

    dialog->loggingPage()->showFolder(base);
    dialog->loggingPage()->createFolderAction->trigger();
    QCOMPARE(seam.shown.value(0), qMakePair(QStringLiteral("Error"), QStringLiteral("Folder name already exists.")));

    seam.shown.clear();
    dialog->folderAnswer = QStringLiteral("../Escaped");
    dialog->loggingPage()->createFolderAction->trigger();
    QCOMPARE(seam.shown.value(0), qMakePair(QStringLiteral("Error"), QStringLiteral("Can not create folder.")));
    QVERIFY(!QFileInfo::exists(home.filePath("Escaped")));

    seam.shown.clear();
    dialog->folderAnswer.reset(); // cancelled
    dialog->loggingPage()->createFolderAction->trigger();
    QVERIFY(seam.shown.isEmpty());
    QCOMPARE(QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"Run 1"}));
}

void tst_ChannelDialog::configureRefusesAPortThatCannotBeOpened()
{
    dialog->prepareNewChannel();
    dialog->modbusPage()->portCombo->setCurrentIndex(-1);
    dialog->modbusPage()->configureButton->click();
    QVERIFY(seam.shown.isEmpty()); // no port named: nothing happens

    const QString missing = QStringLiteral("/dev/kestrova-no-such-tty");
    dialog->selectPort(missing);
    dialog->modbusPage()->configureButton->click();
    QCOMPARE(seam.shown.value(0),
             qMakePair(QStringLiteral("Error"), missing + QStringLiteral(" does not exist!")));
    QVERIFY(registry->ports().isEmpty());
}

void tst_ChannelDialog::configureRegistersAnOpenablePort()
{
    PtyPair line;
    QVERIFY2(line.isReady(), qPrintable(line.errorText()));
    SerialPortDialog serialDialog(*registry);
    EthernetNodeDialog nodeDialog(*registry);
    dialog->setPortDialogs(&serialDialog, &nodeDialog);
    dialog->prepareNewChannel();
    dialog->selectPort(line.endA());
    dialog->modbusPage()->configureButton->click();
    QVERIFY2(seam.shown.isEmpty(), qPrintable(seam.shown.value(0).second));
    QCOMPARE(registry->ports(), QStringList({line.endA()}));
    QVERIFY(serialDialog.isVisible());
    QCOMPARE(serialDialog.windowTitle(), line.endA() + QStringLiteral(" Properties"));
    // A new port starts as the usual line, 9600 8N1.
    const PortWorker &thread = *registry->worker(0);
    QCOMPARE(thread.baudRate(), 9600u);
    QCOMPARE(thread.byteSize(), uint8_t(8));
    QCOMPARE(thread.parity(), uint8_t(0));
    QCOMPARE(thread.stopBits(), uint8_t(0));
    QCOMPARE(serialDialog.stopBitsCombo->currentText(), QStringLiteral("1"));

    // A second "Configure" on the same port registers nothing more.
    serialDialog.hide();
    dialog->modbusPage()->configureButton->click();
    QCOMPARE(registry->portCount(), 1);
    QVERIFY(serialDialog.isVisible());
    dialog->setPortDialogs(nullptr, nullptr);
}

void tst_ChannelDialog::confRegistersANewNode()
{
    SerialPortDialog serialDialog(*registry);
    EthernetNodeDialog nodeDialog(*registry);
    dialog->setPortDialogs(&serialDialog, &nodeDialog);
    dialog->prepareNewChannel();
    dialog->modbusPage()->protocolGroup->button(2)->click();

    dialog->modbusPage()->configureNodeButton->click(); // empty node: nothing happens
    QVERIFY(!nodeDialog.isVisible());
    QVERIFY(registry->ports().isEmpty());

    dialog->setNodeText("10.0.0.300:502");
    dialog->modbusPage()->configureNodeButton->click();
    QCOMPARE(seam.shown.size(), 1);
    QCOMPARE(seam.shown[0].first, QStringLiteral("Warning"));
    QVERIFY(registry->ports().isEmpty());

    dialog->setNodeText("010.0.0.7:0502");
    dialog->modbusPage()->configureNodeButton->click();
    QCOMPARE(registry->ports(), QStringList({"10.0.0.7:502"}));
    QVERIFY(nodeDialog.isVisible());
    QCOMPARE(nodeDialog.firstOctetEdit->text(), QStringLiteral("10"));
    QCOMPARE(nodeDialog.fourthOctetEdit->text(), QStringLiteral("7"));
    QCOMPARE(nodeDialog.portNumberEdit->text(), QStringLiteral("502"));

    nodeDialog.hide();
    dialog->modbusPage()->addNodeButton->click();
    QVERIFY(nodeDialog.isVisible());
    QVERIFY(nodeDialog.firstOctetEdit->text().isEmpty());
    QVERIFY(nodeDialog.portNumberEdit->text().isEmpty());
    QCOMPARE(nodeDialog.protocolGroup->checkedId(), 0);
    dialog->setPortDialogs(nullptr, nullptr);
}

QTEST_MAIN(tst_ChannelDialog)
#include "tst_channeldialog.moc"
