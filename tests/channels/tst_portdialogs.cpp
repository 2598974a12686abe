// The serial port and Ethernet node dialogs, driven through their widgets.
#include "ConfIni.h"
#include "KestrovaPaths.h"
#include "TComportForm.h"
#include "TFormEthernetList.h"
#include "TMessageSeam.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"
#include "TValueFile.h"
#include "TestPeers.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Keeps every message the dialogs show.
class MessageLog final : public TMessageSeam {
public:
    void Show(const QString &caption, const QString &text) override { shown << caption + QLatin1String(": ") + text; }
    bool Ask(const QString &caption, const QString &text) override
    {
        Show(caption, text);
        return false;
    }
    QStringList shown;
};

QString StoredSetting(const QString &portId) { return TValueFile::ReadKey(KestrovaPaths::ConfFile(), SetKey(portId)); }

void Click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }

// Types a port name into the port field and confirms it with Return, as an operator does.
void ChoosePort(TComportForm &form, const QString &portName)
{
    QLineEdit *field = form.ComboComPort->lineEdit();
    QVERIFY(field);
    field->clear();
    QTest::keyClicks(field, portName);
    QTest::keyClick(field, Qt::Key_Return);
}

void FillNode(TFormEthernetList &form, const QStringList &octets, const QString &port, int protocol)
{
    const QList<QLineEdit *> edits{form.Edit2, form.Edit3, form.Edit4, form.Edit5};
    for (int i = 0; i < edits.size(); ++i) {
        edits[i]->clear();
        QTest::keyClicks(edits[i], octets.value(i));
    }
    form.Edit1->clear();
    QTest::keyClicks(form.Edit1, port);
    form.RadioGroup1->button(protocol)->click();
}

} // namespace

class tst_PortDialogs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freePortShowsThreadDefaults();
    void okAppliesAndStoresSettings();
    void okKeepsAnOpenPortOpen();
    void portInUseIsReportedAndNotAdded();
    void registeredPortShowsItsOwnParameters();
    void badNumbersStopOk_data();
    void badNumbersStopOk();
    void cancelChangesNothing();

    void newNodeIsRegisteredAndStored();
    void leadingZerosStayInTheNodeField();
    void unusableNodeIsNotRegistered_data();
    void unusableNodeIsNotRegistered();
    void textsThatAreNotNumbersUseDefaults();
    void existingNodeChangesOnlyItsFraming();
    void fillFromNodeShowsTheNode();

private:
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<TPtyPair> line;
    std::unique_ptr<TPortRegistry> registry;
    MessageLog messages;
};

void tst_PortDialogs::init()
{
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    qputenv("KESTROVA_HOME", home->path().toLocal8Bit());
    line = std::make_unique<TPtyPair>();
    QVERIFY2(line->isReady(), qPrintable(line->errorText()));
    registry = std::make_unique<TPortRegistry>();
    messages.shown.clear();
    TMessageSeam::Install(&messages);
}

void tst_PortDialogs::cleanup()
{
    TMessageSeam::Install(nullptr);
    registry.reset();
    line.reset();
    home.reset();
}

void tst_PortDialogs::freePortShowsThreadDefaults()
{
    TComportForm form(*registry);
    form.ChannelPortItems = [this] { return QStringList{line->endA()}; };
    form.Baud_ComboBox->setCurrentText(QStringLiteral("115200"));
    form.show();
    ChoosePort(form, line->endA());

    QCOMPARE(registry->PortList, QStringList{line->endA()});
    QVERIFY(registry->ThreadTable[0]);
    QCOMPARE(form.Baud_ComboBox->currentText(), QStringLiteral("9600"));
    QCOMPARE(form.ByteSize_ComboBox->currentText(), QStringLiteral("8"));
    QCOMPARE(form.Parity_ComboBox->currentText(), QStringLiteral("No"));
    QCOMPARE(form.StopBits_ComboBox->currentText(), QStringLiteral("1.5"));
    QCOMPARE(form.RadioGroup1->checkedButton()->text(), QStringLiteral("Modbus RTU"));
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(form.isVisible());
}

void tst_PortDialogs::okAppliesAndStoresSettings()
{
    TComportForm form(*registry);
    QStringList selected;
    form.SelectChannelPort = [&selected](int, const QString &portName) { selected << portName; };
    form.show();
    ChoosePort(form, line->endA());
    form.Baud_ComboBox->setCurrentText(QStringLiteral("19200"));
    form.ByteSize_ComboBox->setCurrentText(QStringLiteral("8"));
    form.Parity_ComboBox->setCurrentIndex(form.Parity_ComboBox->findText(QStringLiteral("Even")));
    form.StopBits_ComboBox->setCurrentIndex(form.StopBits_ComboBox->findText(QStringLiteral("1")));
    form.RadioGroup1->button(1)->click();
    Click(form.Button1);

    QCOMPARE(StoredSetting(line->endA()), QStringLiteral("0;19200;8;2;0;1;"));
    const TSeriThread &thread = *registry->ThreadTable[0];
    QCOMPARE(thread.BaudRate(), 19200u);
    QCOMPARE(thread.ByteSize(), uint8_t(8));
    QCOMPARE(thread.Parity(), uint8_t(2));
    QCOMPARE(thread.StopBits(), uint8_t(0));
    QCOMPARE(thread.Protocol.load(), 1);
    QCOMPARE(selected, QStringList{line->endA()});
    QVERIFY(!form.isVisible());
    QVERIFY(messages.shown.isEmpty());
}

void tst_PortDialogs::okKeepsAnOpenPortOpen()
{
    QCOMPARE(registry->RegisterPort(line->endA()), 0);
    TSeriThread &thread = *registry->ThreadTable[0];
    QVERIFY(thread.OpenPort());

    TComportForm form(*registry);
    form.show();
    ChoosePort(form, line->endA());
    form.Baud_ComboBox->setCurrentText(QStringLiteral("38400"));
    form.Parity_ComboBox->setCurrentIndex(1);
    Click(form.Button1);

    QCOMPARE(thread.BaudRate(), 38400u);
    QCOMPARE(thread.Parity(), uint8_t(1));
    QVERIFY(thread.IsPortOpen());
    QCOMPARE(StoredSetting(line->endA()), QStringLiteral("0;38400;8;1;1;0;"));
}

void tst_PortDialogs::portInUseIsReportedAndNotAdded()
{
    QSerialPort holder;
    holder.setPortName(line->endA());
    QVERIFY(holder.open(QIODevice::ReadWrite));

    TComportForm form(*registry);
    form.show();
    ChoosePort(form, line->endA());

    QCOMPARE(messages.shown, QStringList{"Error: " + line->endA() + " is using by another application!"});
    QVERIFY(registry->PortList.isEmpty());
    QVERIFY(!registry->ThreadTable[0]);
    Click(form.Button1); // nothing registered: OK only closes
    QVERIFY(!QFile::exists(KestrovaPaths::ConfFile()));
}

void tst_PortDialogs::registeredPortShowsItsOwnParameters()
{
    QCOMPARE(registry->RegisterPort(line->endA()), 0);
    TSeriThread &thread = *registry->ThreadTable[0];
    thread.SetBaudRate(57600);
    thread.SetByteSize(7);
    thread.SetParity(4);
    thread.SetStopBits(2);
    thread.Protocol = 1;

    TComportForm form(*registry);
    form.show();
    form.Baud_ComboBox->setCurrentText(QStringLiteral("110"));
    form.PrepareForPort(line->endA());

    QCOMPARE(form.windowTitle(), line->endA() + " Properties");
    QCOMPARE(form.Baud_ComboBox->currentText(), QStringLiteral("57600"));
    QCOMPARE(form.ByteSize_ComboBox->currentText(), QStringLiteral("7"));
    QCOMPARE(form.Parity_ComboBox->currentText(), QStringLiteral("Space"));
    QCOMPARE(form.StopBits_ComboBox->currentText(), QStringLiteral("2"));
    QCOMPARE(form.RadioGroup1->checkedId(), 1);
    QCOMPARE(registry->PortList.size(), 1);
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
    TComportForm form(*registry);
    form.show();
    ChoosePort(form, line->endA());
    form.Baud_ComboBox->setCurrentText(baud);
    form.ByteSize_ComboBox->setCurrentText(byteSize);
    form.Parity_ComboBox->setCurrentIndex(2);
    Click(form.Button1);

    QCOMPARE(messages.shown, QStringList{message});
    const TSeriThread &thread = *registry->ThreadTable[0];
    QCOMPARE(thread.BaudRate(), 9600u);
    QCOMPARE(thread.Parity(), uint8_t(0));
    QVERIFY(StoredSetting(line->endA()).isEmpty());
    QVERIFY(form.isVisible());
}

void tst_PortDialogs::cancelChangesNothing()
{
    TComportForm form(*registry);
    form.show();
    ChoosePort(form, line->endA());
    form.Baud_ComboBox->setCurrentText(QStringLiteral("300"));
    Click(form.Button2);

    QVERIFY(!form.isVisible());
    QCOMPARE(registry->ThreadTable[0]->BaudRate(), 9600u);
    QVERIFY(StoredSetting(line->endA()).isEmpty());
}

void tst_PortDialogs::newNodeIsRegisteredAndStored()
{
    TFormEthernetList form(*registry);
    QStringList nodeField;
    form.ChannelCommType = [] { return 2; };
    form.SetChannelNode = [&nodeField](const QString &text) { nodeField << text; };
    form.show();
    FillNode(form, {"192", "168", "1", "20"}, "502", 0);
    Click(form.Button1);

    QCOMPARE(registry->PortList, QStringList{"192.168.1.20:502"});
    const TSeriThread &thread = *registry->ThreadTable[0];
    QCOMPARE(thread.PortName(), QStringLiteral("192.168.1.20:502"));
    QCOMPARE(thread.Protocol.load(), 0);
    QCOMPARE(thread.CommType.load(), 0);
    QVERIFY(!thread.IsPortOpen());
    QCOMPARE(StoredSetting("192.168.1.20:502"), QStringLiteral("2;0;"));
    QCOMPARE(nodeField, QStringList{"192.168.1.20:502"});
    QVERIFY(!form.isVisible());
}

void tst_PortDialogs::leadingZerosStayInTheNodeField()
{
    TFormEthernetList form(*registry);
    QStringList nodeField;
    form.ChannelCommType = [] { return 1; };
    form.SetChannelNode = [&nodeField](const QString &text) { nodeField << text; };
    form.show();
    FillNode(form, {"010", "0", "0", "7"}, "0502", 1);
    Click(form.Button1);

    QCOMPARE(registry->PortList, QStringList{"10.0.0.7:502"});
    QCOMPARE(nodeField, QStringList{"010.0.0.7:0502"});
    QCOMPARE(StoredSetting("10.0.0.7:502"), QStringLiteral("1;1;"));
}

void tst_PortDialogs::textsThatAreNotNumbersUseDefaults()
{
    TFormEthernetList form(*registry);
    form.ChannelCommType = [] { return 2; };
    form.show();
    FillNode(form, {"x", "y", "z", "w"}, "p", 0);
    QCOMPARE(form.NodeIdentifier(), QStringLiteral("192.168.0.1:502"));
    Click(form.Button1);
    QCOMPARE(registry->PortList, QStringList{"192.168.0.1:502"});
}

void tst_PortDialogs::unusableNodeIsNotRegistered_data()
{
    QTest::addColumn<QStringList>("octets");
    QTest::addColumn<QString>("port");
    // An incomplete node is simply not taken; one out of range is refused with an error.
    QTest::addColumn<int>("errorsShown");
    QTest::newRow("port empty") << QStringList{"10", "0", "0", "7"} << "" << 0;
    QTest::newRow("first octet empty") << QStringList{"", "0", "0", "7"} << "502" << 0;
    QTest::newRow("last octet empty") << QStringList{"10", "0", "0", ""} << "502" << 0;
    QTest::newRow("octet 256") << QStringList{"10", "256", "0", "7"} << "502" << 1;
    QTest::newRow("negative octet") << QStringList{"10", "0", "-1", "7"} << "502" << 1;
    QTest::newRow("port 65536") << QStringList{"10", "0", "0", "7"} << "65536" << 1;
    QTest::newRow("port 0") << QStringList{"10", "0", "0", "7"} << "0" << 1;
}

void tst_PortDialogs::unusableNodeIsNotRegistered()
{
    QFETCH(QStringList, octets);
    QFETCH(QString, port);
    QFETCH(int, errorsShown);
    TFormEthernetList form(*registry);
    form.ChannelCommType = [] { return 2; };
    form.show();
    FillNode(form, octets, port, 0);
    Click(form.Button1);

    QCOMPARE(messages.shown.size(), errorsShown);
    for (const QString &message : std::as_const(messages.shown))
        QVERIFY(message.startsWith("Error: "));
    QVERIFY(registry->PortList.isEmpty());
    QVERIFY(!QFile::exists(KestrovaPaths::ConfFile()));
    QVERIFY(form.isVisible());
}

void tst_PortDialogs::existingNodeChangesOnlyItsFraming()
{
    const QString node = QStringLiteral("127.0.0.1:502");
    QCOMPARE(registry->RegisterPort(node), 0);
    registry->ThreadTable[0]->CommType = 2;

    TFormEthernetList form(*registry);
    QStringList nodeField;
    form.ChannelCommType = [] { return 2; };
    form.SetChannelNode = [&nodeField](const QString &text) { nodeField << text; };
    form.show();
    FillNode(form, {"127", "0", "0", "001"}, "502", 1);
    Click(form.Button1);

    QCOMPARE(registry->PortList, QStringList{node});
    QVERIFY(!registry->ThreadTable[1]);
    QCOMPARE(registry->ThreadTable[0]->Protocol.load(), 1);
    QCOMPARE(registry->ThreadTable[0]->CommType.load(), 2);
    QCOMPARE(StoredSetting(node), QStringLiteral("2;1;"));
    QCOMPARE(nodeField, QStringList{node});
}

void tst_PortDialogs::fillFromNodeShowsTheNode()
{
    const QString node = QStringLiteral("10.1.2.3:1502");
    QCOMPARE(registry->RegisterPort(node), 0);
    registry->ThreadTable[0]->Protocol = 1;

    TFormEthernetList form(*registry);
    form.FillFromNode(node);
    QCOMPARE(form.Edit2->text(), QStringLiteral("10"));
    QCOMPARE(form.Edit5->text(), QStringLiteral("3"));
    QCOMPARE(form.Edit1->text(), QStringLiteral("1502"));
    QCOMPARE(form.RadioGroup1->checkedId(), 1);

    form.ClearFields();
    QVERIFY(form.Edit2->text().isEmpty() && form.Edit1->text().isEmpty());
    QCOMPARE(form.RadioGroup1->checkedId(), 0);
}

QTEST_MAIN(tst_PortDialogs)
#include "tst_portdialogs.moc"
