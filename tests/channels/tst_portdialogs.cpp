// The serial port and Ethernet node dialogs, driven through their widgets.
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "channels/CombineFields.h"
#include "channels/EthernetNodeDialog.h"
#include "channels/SerialPortDialog.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/ListKey.h"
#include "config/MessageSeam.h"
#include "config/PortCombining.h"
#include "config/ValueFile.h"
#include "tests/peers/TestPeers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Keeps every message the dialogs show.
class MessageLog final : public MessageSeam {
public:
    void show(const QString &caption, const QString &text) override { shown << caption + QLatin1String(": ") + text; }
    bool ask(const QString &caption, const QString &text) override
    {
        show(caption, text);
        return false;
    }
    QStringList shown;
};

QString storedSetting(const QString &portId) { return ValueFile::readKey(KestrovaPaths::confFile(), setKey(portId)); }

void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

// Combine<port> and CombineLimit<port> as stored, "absent" for a key not there.
QString storedCombining(const QString &portId)
{
    ValueFile conf;
    conf.load(KestrovaPaths::confFile());
    const auto stored = [&conf](const QString &key) {
        return conf.contains(key) ? conf.value(key) : QStringLiteral("absent");
    };
    return stored(combineKey(portId)) + QLatin1Char('/') + stored(combineLimitKey(portId));
}

// Types a count into the limit field, as an operator does.
void typeLimit(CombineFields *fields, int limit)
{
    fields->limitSpin->setFocus();
    fields->limitSpin->selectAll();
    QTest::keyClicks(fields->limitSpin, QString::number(limit));
    QTest::keyClick(fields->limitSpin, Qt::Key_Tab);
}

// Types a port name into the port field and confirms it with Return, as an operator does.
void choosePort(SerialPortDialog &form, const QString &portName)
{
    QLineEdit *field = form.portCombo->lineEdit();
    QVERIFY(field);
    field->clear();
    QTest::keyClicks(field, portName);
    QTest::keyClick(field, Qt::Key_Return);
}

void fillNode(EthernetNodeDialog &form, const QStringList &octets, const QString &port, int protocol)
{
    const QList<QLineEdit *> edits{form.firstOctetEdit, form.secondOctetEdit, form.thirdOctetEdit, form.fourthOctetEdit};
    for (int i = 0; i < edits.size(); ++i) {
        edits[i]->clear();
        QTest::keyClicks(edits[i], octets.value(i));
    }
    form.portNumberEdit->clear();
    QTest::keyClicks(form.portNumberEdit, port);
    form.protocolGroup->button(protocol)->click();
}

} // namespace

class tst_PortDialogs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freePortStartsAsTheUsualLine();
    void okAppliesAndStoresSettings();
    void okKeepsAnOpenPortOpen();
    void portInUseIsReportedAndNotAdded();
    void missingDeviceSaysSoAndIsNotAdded();
    void registeredPortShowsItsOwnParameters();
    void titleIsNotCut_data();
    void titleIsNotCut();
    void badNumbersStopOk_data();
    void badNumbersStopOk();
    void cancelChangesNothing();
    void newPortCombinesAndStoresItsLimit();
    void storedPortWithoutCombiningStaysOff();

    void newNodeIsRegisteredAndStored();
    void leadingZerosStayInTheNodeField();
    void unusableNodeIsNotRegistered_data();
    void unusableNodeIsNotRegistered();
    void existingNodeChangesOnlyItsFraming();
    void fillFromNodeShowsTheNode();
    void newNodeCombinesUnlessUnticked_data();
    void newNodeCombinesUnlessUnticked();
    void storedNodeShowsItsCombinedReads();
    void dottedAddressIsTypedAcrossTheFields();
    void pastedAddressFillsEveryField_data();
    void pastedAddressFillsEveryField();
    void modbusTcpOffersNoFraming();

private:
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<PtyPair> line;
    std::unique_ptr<PortRegistry> registry;
    MessageLog messages;
};

void tst_PortDialogs::init()
{
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    qputenv("KESTROVA_HOME", home->path().toLocal8Bit());
    line = std::make_unique<PtyPair>();
    QVERIFY2(line->isReady(), qPrintable(line->errorText()));
    registry = std::make_unique<PortRegistry>();
    messages.shown.clear();
    MessageSeam::install(&messages);
}

void tst_PortDialogs::cleanup()
{
    MessageSeam::install(nullptr);
    registry.reset();
    line.reset();
    home.reset();
}

void tst_PortDialogs::freePortStartsAsTheUsualLine()
{
    SerialPortDialog form(*registry);
    // Before any port is chosen: 9600 8N1.
    QCOMPARE(form.baudRateCombo->currentText(), QStringLiteral("9600"));
    QCOMPARE(form.byteSizeCombo->currentText(), QStringLiteral("8"));
    QCOMPARE(form.parityCombo->currentText(), QStringLiteral("No"));
    QCOMPARE(form.stopBitsCombo->currentText(), QStringLiteral("1"));
    form.channelPortItems = [this] { return QStringList{line->endA()}; };
    form.baudRateCombo->setCurrentText(QStringLiteral("115200"));
    form.show();
    choosePort(form, line->endA());

    QCOMPARE(registry->ports(), QStringList{line->endA()});
    QVERIFY(registry->worker(0));
    QCOMPARE(form.baudRateCombo->currentText(), QStringLiteral("9600"));
    QCOMPARE(form.byteSizeCombo->currentText(), QStringLiteral("8"));
    QCOMPARE(form.parityCombo->currentText(), QStringLiteral("No"));
    QCOMPARE(form.stopBitsCombo->currentText(), QStringLiteral("1"));
    QCOMPARE(registry->worker(0)->stopBits(), uint8_t(0));
    QCOMPARE(form.protocolGroup->checkedButton()->text(), QStringLiteral("Modbus RTU"));
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(form.isVisible());
}

void tst_PortDialogs::okAppliesAndStoresSettings()
{
    SerialPortDialog form(*registry);
    QStringList selected;
    form.selectChannelPort = [&selected](int, const QString &portName) { selected << portName; };
    form.show();
    choosePort(form, line->endA());
    form.baudRateCombo->setCurrentText(QStringLiteral("19200"));
    form.byteSizeCombo->setCurrentText(QStringLiteral("8"));
    form.parityCombo->setCurrentIndex(form.parityCombo->findText(QStringLiteral("Even")));
    form.stopBitsCombo->setCurrentIndex(form.stopBitsCombo->findText(QStringLiteral("1")));
    form.protocolGroup->button(1)->click();
    click(form.okButton);

    QCOMPARE(storedSetting(line->endA()), QStringLiteral("0;19200;8;2;0;1;"));
    const PortWorker &thread = *registry->worker(0);
    QCOMPARE(thread.baudRate(), 19200u);
    QCOMPARE(thread.byteSize(), uint8_t(8));
    QCOMPARE(thread.parity(), uint8_t(2));
    QCOMPARE(thread.stopBits(), uint8_t(0));
    QCOMPARE(thread.protocol(), SerialProtocol::Ascii);
    QCOMPARE(selected, QStringList{line->endA()});
    QVERIFY(!form.isVisible());
    QVERIFY(messages.shown.isEmpty());
}

void tst_PortDialogs::okKeepsAnOpenPortOpen()
{
    QCOMPARE(registry->registerPort(line->endA()), 0);
    PortWorker &thread = *registry->worker(0);
    QVERIFY(thread.openPort());

    SerialPortDialog form(*registry);
    form.show();
    choosePort(form, line->endA());
    form.baudRateCombo->setCurrentText(QStringLiteral("38400"));
    form.parityCombo->setCurrentIndex(1);
    click(form.okButton);

    QCOMPARE(thread.baudRate(), 38400u);
    QCOMPARE(thread.parity(), uint8_t(1));
    QVERIFY(thread.isPortOpen());
    QCOMPARE(storedSetting(line->endA()), QStringLiteral("0;38400;8;1;1;0;"));
}

void tst_PortDialogs::portInUseIsReportedAndNotAdded()
{
    QSerialPort holder;
    holder.setPortName(line->endA());
    QVERIFY(holder.open(QIODevice::ReadWrite));

    SerialPortDialog form(*registry);
    form.show();
    choosePort(form, line->endA());

    QCOMPARE(messages.shown, QStringList{"Error: " + line->endA() + " is using by another application!"});
    QVERIFY(registry->ports().isEmpty());
    QVERIFY(!registry->worker(0));
    click(form.okButton); // nothing registered: OK only closes
    QVERIFY(!QFile::exists(KestrovaPaths::confFile()));
}

void tst_PortDialogs::missingDeviceSaysSoAndIsNotAdded()
{
    const QString missing = QStringLiteral("/dev/kestrova-unplugged");
    SerialPortDialog form(*registry);
    form.show();
    choosePort(form, missing);

    QCOMPARE(messages.shown, QStringList{"Error: " + missing + " does not exist!"});
    QVERIFY(registry->ports().isEmpty());
}

void tst_PortDialogs::registeredPortShowsItsOwnParameters()
{
    QCOMPARE(registry->registerPort(line->endA()), 0);
    PortWorker &thread = *registry->worker(0);
    thread.setBaudRate(57600);
    thread.setByteSize(7);
    thread.setParity(4);
    thread.setStopBits(2);
    thread.setProtocol(SerialProtocol::Ascii);

    SerialPortDialog form(*registry);
    form.show();
    form.baudRateCombo->setCurrentText(QStringLiteral("110"));
    form.prepareForPort(line->endA());

    QCOMPARE(form.windowTitle(), line->endA() + " Properties");
    QCOMPARE(form.baudRateCombo->currentText(), QStringLiteral("57600"));
    QCOMPARE(form.byteSizeCombo->currentText(), QStringLiteral("7"));
    QCOMPARE(form.parityCombo->currentText(), QStringLiteral("Space"));
    QCOMPARE(form.stopBitsCombo->currentText(), QStringLiteral("2"));
    QCOMPARE(form.protocolGroup->checkedId(), 1);
    QCOMPARE(registry->portCount(), 1);
}

void tst_PortDialogs::titleIsNotCut_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("no port yet") << "Comport Settings";
    QTest::newRow("a port") << "COM3 Properties";
    QTest::newRow("a device path") << "/dev/ttyUSB0 Properties";
}

// The caption shares the title bar with the window's icon and buttons: the window is
// wide enough for it in a bold title font beside three buttons of the widest common
// title bars (46 pixels each) and the icon.
void tst_PortDialogs::titleIsNotCut()
{
    QFETCH(QString, title);
    SerialPortDialog form(*registry);
    form.setWindowTitle(title);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QFont titleFont = form.font();
    titleFont.setBold(true);
    const int caption = QFontMetrics(titleFont).horizontalAdvance(title);
    QVERIFY2(form.width() >= caption + 3 * 46 + 24, qPrintable(QString::number(form.width())));
}

void tst_PortDialogs::badNumbersStopOk_data()
{
    QTest::addColumn<QString>("baud");
    QTest::addColumn<QString>("byteSize");
    QTest::addColumn<QString>("message");
    QTest::newRow("baud not a number") << "19k2" << "8" << "Error: '19k2' is not a valid integer value";
    QTest::newRow("byte size not a number") << "9600" << "eight" << "Error: 'eight' is not a valid integer value";
    QTest::newRow("byte size too large") << "9600" << "264" << "Error: The byte size must be 5, 6, 7 or 8.";
    QTest::newRow("baud zero") << "0" << "8" << "Error: The baud rate must be greater than 0.";
}

void tst_PortDialogs::badNumbersStopOk()
{
    QFETCH(QString, baud);
    QFETCH(QString, byteSize);
    QFETCH(QString, message);
    SerialPortDialog form(*registry);
    form.show();
    choosePort(form, line->endA());
    form.baudRateCombo->setCurrentText(baud);
    form.byteSizeCombo->setCurrentText(byteSize);
    form.parityCombo->setCurrentIndex(2);
    click(form.okButton);

    QCOMPARE(messages.shown, QStringList{message});
    const PortWorker &thread = *registry->worker(0);
    QCOMPARE(thread.baudRate(), 9600u);
    QCOMPARE(thread.parity(), uint8_t(0));
    QVERIFY(storedSetting(line->endA()).isEmpty());
    QVERIFY(form.isVisible());
}

void tst_PortDialogs::cancelChangesNothing()
{
    SerialPortDialog form(*registry);
    form.show();
    choosePort(form, line->endA());
    form.baudRateCombo->setCurrentText(QStringLiteral("300"));
    click(form.cancelButton);

    QVERIFY(!form.isVisible());
    QCOMPARE(registry->worker(0)->baudRate(), 9600u);
    QVERIFY(storedSetting(line->endA()).isEmpty());
}

void tst_PortDialogs::newNodeIsRegisteredAndStored()
{
    EthernetNodeDialog form(*registry);
    QStringList nodeField;
    form.channelCommType = [] { return CommType::ModbusTcp; };
    form.setChannelNode = [&nodeField](const QString &text) { nodeField << text; };
    form.show();
    fillNode(form, {"192", "168", "1", "20"}, "502", 0);
    click(form.okButton);

    QCOMPARE(registry->ports(), QStringList{"192.168.1.20:502"});
    const PortWorker &thread = *registry->worker(0);
    QCOMPARE(thread.portName(), QStringLiteral("192.168.1.20:502"));
    QCOMPARE(thread.protocol(), SerialProtocol::Rtu);
    QCOMPARE(thread.commType(), CommType::Serial);
    QVERIFY(!thread.isPortOpen());
    QCOMPARE(storedSetting("192.168.1.20:502"), QStringLiteral("2;0;"));
    QCOMPARE(nodeField, QStringList{"192.168.1.20:502"});
    QVERIFY(!form.isVisible());
}

void tst_PortDialogs::leadingZerosStayInTheNodeField()
{
    EthernetNodeDialog form(*registry);
    QStringList nodeField;
    form.channelCommType = [] { return CommType::SerialFramesOverTcp; };
    form.setChannelNode = [&nodeField](const QString &text) { nodeField << text; };
    form.show();
    fillNode(form, {"010", "0", "0", "7"}, "0502", 1);
    click(form.okButton);

    QCOMPARE(registry->ports(), QStringList{"10.0.0.7:502"});
    QCOMPARE(nodeField, QStringList{"010.0.0.7:0502"});
    QCOMPARE(storedSetting("10.0.0.7:502"), QStringLiteral("1;1;"));
}

void tst_PortDialogs::unusableNodeIsNotRegistered_data()
{
    QTest::addColumn<QStringList>("octets");
    QTest::addColumn<QString>("port");
    // Every refusal names the field, what it held and the range it must keep to.
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("field"); // 0-3 the octets, 4 the port
    const QString octetRange = QStringLiteral("it must be a whole number from 0 to 255.");
    const QString portRange = QStringLiteral("it must be a whole number from 1 to 65535.");
    QTest::newRow("port empty") << QStringList{"10", "0", "0", "7"} << ""
                                << "The Port Number is empty: " + portRange << 4;
    QTest::newRow("first octet empty") << QStringList{"", "0", "0", "7"} << "502"
                                       << "The first number of the IP Address is empty: " + octetRange << 0;
    QTest::newRow("last octet empty") << QStringList{"10", "0", "0", ""} << "502"
                                      << "The fourth number of the IP Address is empty: " + octetRange << 3;
    QTest::newRow("octet 256") << QStringList{"10", "256", "0", "7"} << "502"
                               << "The second number of the IP Address \"256\" is not allowed: " + octetRange << 1;
    QTest::newRow("negative octet") << QStringList{"10", "0", "-1", "7"} << "502"
                                    << "The third number of the IP Address \"-1\" is not allowed: " + octetRange << 2;
    QTest::newRow("port 65536") << QStringList{"10", "0", "0", "7"} << "65536"
                                << "The Port Number \"65536\" is not allowed: " + portRange << 4;
    QTest::newRow("port 0") << QStringList{"10", "0", "0", "7"} << "0"
                            << "The Port Number \"0\" is not allowed: " + portRange << 4;
    // Letters were once replaced by 192.168.0.1 and 502: a node nobody typed.
    QTest::newRow("letters in an octet") << QStringList{"a99", "0", "0", "1"} << "502"
                                         << "The first number of the IP Address \"a99\" is not allowed: " + octetRange << 0;
    QTest::newRow("letters in every octet") << QStringList{"x", "y", "z", "w"} << "502"
                                            << "The first number of the IP Address \"x\" is not allowed: " + octetRange << 0;
    QTest::newRow("letters in the port") << QStringList{"10", "0", "0", "1"} << "port9"
                                         << "The Port Number \"port9\" is not allowed: " + portRange << 4;
}

void tst_PortDialogs::unusableNodeIsNotRegistered()
{
    QFETCH(QStringList, octets);
    QFETCH(QString, port);
    QFETCH(QString, message);
    QFETCH(int, field);
    EthernetNodeDialog form(*registry);
    form.channelCommType = [] { return CommType::ModbusTcp; };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    fillNode(form, octets, port, 0);
    click(form.okButton);

    QCOMPARE(messages.shown, QStringList{"Error: " + message});
    const QList<QLineEdit *> fields{form.firstOctetEdit, form.secondOctetEdit, form.thirdOctetEdit,
                                    form.fourthOctetEdit, form.portNumberEdit};
    QCOMPARE(QApplication::focusWidget(), fields.at(field)); // the field to mend has the focus
    QVERIFY(registry->ports().isEmpty());
    QVERIFY(!QFile::exists(KestrovaPaths::confFile()));
    QVERIFY(form.isVisible());
}

void tst_PortDialogs::existingNodeChangesOnlyItsFraming()
{
    const QString node = QStringLiteral("127.0.0.1:502");
    QCOMPARE(registry->registerPort(node), 0);
    registry->worker(0)->setCommType(CommType::SerialFramesOverTcp);

    EthernetNodeDialog form(*registry);
    QStringList nodeField;
    form.channelCommType = [] { return CommType::SerialFramesOverTcp; };
    form.setChannelNode = [&nodeField](const QString &text) { nodeField << text; };
    form.show();
    fillNode(form, {"127", "0", "0", "001"}, "502", 1);
    click(form.okButton);

    QCOMPARE(registry->ports(), QStringList{node});
    QVERIFY(!registry->worker(1));
    QCOMPARE(registry->worker(0)->protocol(), SerialProtocol::Ascii);
    QCOMPARE(registry->worker(0)->commType(), CommType::SerialFramesOverTcp);
    QCOMPARE(storedSetting(node), QStringLiteral("1;1;"));
    QCOMPARE(nodeField, QStringList{node});
    QVERIFY(!registry->worker(0)->combining());
}

void tst_PortDialogs::fillFromNodeShowsTheNode()
{
    const QString node = QStringLiteral("10.1.2.3:1502");
    QCOMPARE(registry->registerPort(node), 0);
    registry->worker(0)->setProtocol(SerialProtocol::Ascii);

    EthernetNodeDialog form(*registry);
    form.fillFromNode(node);
    QCOMPARE(form.firstOctetEdit->text(), QStringLiteral("10"));
    QCOMPARE(form.fourthOctetEdit->text(), QStringLiteral("3"));
    QCOMPARE(form.portNumberEdit->text(), QStringLiteral("1502"));
    QCOMPARE(form.protocolGroup->checkedId(), 1);

    form.clearFields();
    QVERIFY(form.firstOctetEdit->text().isEmpty() && form.portNumberEdit->text().isEmpty());
    QCOMPARE(form.protocolGroup->checkedId(), 0);
}

void tst_PortDialogs::newPortCombinesAndStoresItsLimit()
{
    SerialPortDialog form(*registry);
    form.show();
    choosePort(form, line->endA());
    QVERIFY(form.combineFields->combineCheck->isChecked());
    QVERIFY(form.combineFields->limitSpin->isEnabled());
    QCOMPARE(form.combineFields->limitSpin->value(), 125);
    QCOMPARE(form.combineFields->limitSpin->text(), QStringLiteral("at most 125 registers per request"));
    typeLimit(form.combineFields, 40);
    click(form.okButton);

    const PortWorker &thread = *registry->worker(0);
    QVERIFY(thread.combining());
    QCOMPARE(thread.combineLimit(), 40);
    QCOMPARE(storedCombining(line->endA()), QStringLiteral("1/40"));
}

void tst_PortDialogs::storedPortWithoutCombiningStaysOff()
{
    // A port of a stored set-up, registered without combined reads.
    QCOMPARE(registry->registerPort(line->endA()), 0);
    SerialPortDialog form(*registry);
    form.show();
    form.prepareForPort(line->endA());
    QVERIFY(!form.combineFields->combineCheck->isChecked());
    QVERIFY(!form.combineFields->limitSpin->isEnabled());
    click(form.okButton);
    QVERIFY(!registry->worker(0)->combining());
    QCOMPARE(storedCombining(line->endA()), QStringLiteral("0/125"));

    // Ticked later, the port combines from then on.
    form.show();
    form.prepareForPort(line->endA());
    form.combineFields->combineCheck->click();
    QVERIFY(form.combineFields->limitSpin->isEnabled());
    click(form.okButton);
    QVERIFY(registry->worker(0)->combining());
    QCOMPARE(storedCombining(line->endA()), QStringLiteral("1/125"));
}

void tst_PortDialogs::newNodeCombinesUnlessUnticked_data()
{
    QTest::addColumn<bool>("untick");
    QTest::addColumn<QString>("stored");
    QTest::newRow("as shown") << false << "1/125";
    QTest::newRow("unticked") << true << "0/125";
}

void tst_PortDialogs::newNodeCombinesUnlessUnticked()
{
    QFETCH(bool, untick);
    QFETCH(QString, stored);
    EthernetNodeDialog form(*registry);
    form.channelCommType = [] { return CommType::ModbusTcp; };
    form.show();
    fillNode(form, {"192", "168", "1", "30"}, "502", 0);
    QVERIFY(form.combineFields->combineCheck->isChecked());
    if (untick)
        form.combineFields->combineCheck->click();
    click(form.okButton);

    QCOMPARE(registry->worker(0)->combining(), !untick);
    QCOMPARE(registry->worker(0)->combineLimit(), 125);
    QCOMPARE(storedCombining("192.168.1.30:502"), stored);
}

void tst_PortDialogs::storedNodeShowsItsCombinedReads()
{
    const QString node = QStringLiteral("10.1.2.4:502");
    QVERIFY(writePortCombining(KestrovaPaths::confFile(), node, PortCombining{true, 17}));
    EthernetNodeDialog form(*registry);
    form.fillFromNode(node);
    QVERIFY(form.combineFields->combineCheck->isChecked());
    QCOMPARE(form.combineFields->limitSpin->value(), 17);

    // A registered node shows what its worker does; typed in again, it keeps it.
    QCOMPARE(registry->registerPort(node), 0);
    registry->worker(0)->setCombineLimit(9);
    form.fillFromNode(node);
    QVERIFY(!form.combineFields->combineCheck->isChecked());
    QCOMPARE(form.combineFields->limitSpin->value(), 9);
    form.clearFields();
    QVERIFY(form.combineFields->combineCheck->isChecked());
    form.show();
    fillNode(form, {"10", "1", "2", "4"}, "502", 0);
    click(form.okButton);
    QVERIFY(!registry->worker(0)->combining());
    QCOMPARE(storedCombining(node), QStringLiteral("0/9"));
}

namespace {

QStringList addressFields(const EthernetNodeDialog &form)
{
    return {form.firstOctetEdit->text(), form.secondOctetEdit->text(), form.thirdOctetEdit->text(),
            form.fourthOctetEdit->text(), form.portNumberEdit->text()};
}

// Types as an operator does: each key goes to the field that has the focus then.
void typeIntoFocus(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

} // namespace

// As with an address control: "." goes on to the next number, ":" to the port.
void tst_PortDialogs::dottedAddressIsTypedAcrossTheFields()
{
    EthernetNodeDialog form(*registry);
    form.channelCommType = [] { return CommType::ModbusTcp; };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.firstOctetEdit->setFocus();
    typeIntoFocus("192.168.1.10:502");
    QCOMPARE(addressFields(form), (QStringList{"192", "168", "1", "10", "502"}));
    QCOMPARE(QApplication::focusWidget(), form.portNumberEdit);

    // A "." in an empty field, or a fourth digit, goes nowhere.
    form.clearFields();
    form.firstOctetEdit->setFocus();
    QTest::keyClicks(form.firstOctetEdit, ".1234");
    QCOMPARE(form.firstOctetEdit->text(), QStringLiteral("123"));
    QCOMPARE(QApplication::focusWidget(), form.firstOctetEdit);

    // What was typed that way is a node like any other.
    form.clearFields();
    form.firstOctetEdit->setFocus();
    typeIntoFocus("10.0.0.7:1502");
    click(form.okButton);
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(registry->ports(), QStringList{"10.0.0.7:1502"});
}

void tst_PortDialogs::pastedAddressFillsEveryField_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("byKey"); // Ctrl+V, or the field's own paste (its context menu)
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QStringList>("fields");
    const QStringList whole{"192", "168", "1", "10", "1502"};
    QTest::newRow("into the first, by key") << 0 << true << " 192.168.1.10:1502 " << whole;
    QTest::newRow("into the third, by key") << 2 << true << "192.168.1.10:1502" << whole;
    QTest::newRow("into the fourth, by menu") << 3 << false << "192.168.1.10:1502" << whole;
    QTest::newRow("without a port") << 1 << true << "10.0.0.7" << QStringList{"10", "0", "0", "7", "9"};
    QTest::newRow("the last two numbers") << 2 << true << "4.5" << QStringList{"1", "2", "4", "5", "9"};
}

void tst_PortDialogs::pastedAddressFillsEveryField()
{
    QFETCH(int, field);
    QFETCH(bool, byKey);
    QFETCH(QString, pasted);
    QFETCH(QStringList, fields);
    EthernetNodeDialog form(*registry);
    form.channelCommType = [] { return CommType::ModbusTcp; };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    fillNode(form, {"1", "2", "3", "4"}, "9", 0);
    const QList<QLineEdit *> octets{form.firstOctetEdit, form.secondOctetEdit, form.thirdOctetEdit,
                                    form.fourthOctetEdit};
    QApplication::clipboard()->setText(pasted);
    QLineEdit *target = octets.at(field);
    target->setFocus();
    if (byKey) {
        QTest::keySequence(target, QKeySequence::Paste);
    } else {
        target->end(false); // beside what the field holds
        target->paste();
    }
    QCOMPARE(addressFields(form), fields);
}

// Modbus TCP/IP frames have no RTU or ASCII framing: none is offered, and a node
// stored with one is still read and written back without it.
void tst_PortDialogs::modbusTcpOffersNoFraming()
{
    const QString node = QStringLiteral("127.0.0.1:1502");
    writeListKey(KestrovaPaths::confFile(), setKey(node), {"2", "1"});
    CommType commType = CommType::ModbusTcp;
    EthernetNodeDialog form(*registry);
    form.channelCommType = [&commType] { return commType; };
    form.fillFromNode(node);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto *framing = form.findChild<QLabel *>("modbusTcpFraming");
    QVERIFY(framing && framing->isVisible());
    for (QAbstractButton *button : form.protocolGroup->buttons())
        QVERIFY2(!button->isVisible(), qPrintable(button->text()));

    click(form.okButton);
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(registry->ports(), QStringList{node});
    QCOMPARE(registry->worker(0)->protocol(), SerialProtocol::Rtu);
    QCOMPARE(storedSetting(node), QStringLiteral("2;0;"));

    // Serial frames over TCP/IP have a framing to choose.
    commType = CommType::SerialFramesOverTcp;
    form.fillFromNode(node);
    form.show();
    QVERIFY(!framing->isVisible());
    for (QAbstractButton *button : form.protocolGroup->buttons())
        QVERIFY(button->isVisible());
    form.protocolGroup->button(1)->click();
    click(form.okButton);
    QCOMPARE(registry->worker(0)->protocol(), SerialProtocol::Ascii);
    QCOMPARE(storedSetting(node), QStringLiteral("1;1;"));
}

QTEST_MAIN(tst_PortDialogs)
#include "tst_portdialogs.moc"
