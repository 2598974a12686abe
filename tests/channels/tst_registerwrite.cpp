#include "acquisition/polling/EngineReport.h"
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "channels/RegisterWriteDialog.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/ListKey.h"
#include "config/MessageSeam.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/TestChannel.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QTemporaryDir>

#include <map>
#include <QtTest>

namespace {

class RecordingSeam final : public MessageSeam {
public:
    void show(const QString &caption, const QString &text) override { shown.append(caption + ": " + text); }
    bool ask(const QString &, const QString &) override { return false; }
    QStringList shown;
};

// The values the port's channel delivers, from the worker's thread.
class ValueReport final : public EngineReport {
public:
    void showChannelValue(const QString &, const QString &valueText) override
    {
        QMutexLocker lock(&mutex);
        m_values.append(valueText);
    }
    void showCommMessage(const QString &) override {}
    void feedChartPoint(const QString &, ChannelPosition, const Sample &) override {}

    QStringList values() const
    {
        QMutexLocker lock(&mutex);
        return m_values;
    }

private:
    mutable QMutex mutex;
    QStringList m_values;
};

enum class Link { Rtu, Tcp, Ascii }; // Ascii: Modbus ASCII on a serial line
enum class Peer { Libmodbus, Pymodbus };

// A slave of either kind on either link, with the line it needs.
struct RunningPeer {
    std::unique_ptr<PtyPair> line;
    std::unique_ptr<ModbusPeer> peer;
    QString portId;
};

RunningPeer startPeer(Peer kind, Link link)
{
    PeerOptions options;
    options.log = true;
    RunningPeer running;
    if (link != Link::Tcp) {
        running.line = std::make_unique<PtyPair>();
        if (!running.line->isReady())
            qFatal("no serial line: %s", qPrintable(running.line->errorText()));
        // libmodbus speaks no Modbus ASCII.
        const PeerFramer framer = link == Link::Ascii ? PeerFramer::Ascii : PeerFramer::Rtu;
        running.peer = kind == Peer::Libmodbus && link == Link::Rtu
            ? ModbusPeer::startLibmodbusRtu(running.line->endB(), options)
            : ModbusPeer::startPymodbusSerial(framer, running.line->endB(), options);
        running.portId = running.line->endA();
    } else {
        running.peer = kind == Peer::Libmodbus ? ModbusPeer::startLibmodbusTcp(options)
                                               : ModbusPeer::startPymodbusTcp(PeerFramer::Socket, options);
        running.portId = QStringLiteral("127.0.0.1:%1").arg(running.peer->port());
    }
    return running;
}

// The type list's entries by what they write.
int typeItem(const RegisterWriteDialog &form, const QString &text)
{
    const int index = form.typeCombo()->findText(text);
    if (index < 0)
        qFatal("no type %s", qPrintable(text));
    return index;
}

} // namespace

class TestRegisterWrite : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusesInvalidInput_data();
    void refusesInvalidInput();
    void keyFilterTakesDigitsOnly();
    void enterWrites();
    void addressLabelShowsOffsetPlus40000();
    void showingEmptiesTheFields();
    void writeReachesSlave_data();
    void writeReachesSlave();
    void writesOfEveryType_data();
    void writesOfEveryType();
    void channelGivesTypeAndScaling();
    void refusedValueAfterAGoodWriteTurnsTheLampRed();
    void firstOpensOverTheMainWindow();
    void silentSlaveTurnsRedAndChannelsResume();
    void closedPortIsOpenAfterWrite();

    void cleanupTestCase();

private:
    // A known port whose settings conf.ini keeps, without channels.
    PortWorker &registerWritePort(const QString &portId, Link link, int tcpPort);
    // A port with one running S16 channel on holding register 0, read every 100 ms.
    PortWorker &startReadingPort(const QString &portId, Link link, int tcpPort);
    // The peer of the kind on the link, started once for the whole table.
    RunningPeer &sharedPeer(Peer kind, Link link);
    void fillDialog(const QString &portId, const QString &slave, const QString &offset, const QString &value);

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<PortRegistry> registry;
    std::unique_ptr<RegisterWriteDialog> form;
    ValueReport report;
    RecordingSeam seam;
    std::map<std::pair<Peer, Link>, RunningPeer> peers;
};

void TestRegisterWrite::cleanupTestCase()
{
    peers.clear();
}

RunningPeer &TestRegisterWrite::sharedPeer(Peer kind, Link link)
{
    auto found = peers.find({kind, link});
    if (found == peers.end())
        found = peers.emplace(std::pair{kind, link}, startPeer(kind, link)).first;
    return found->second;
}

void TestRegisterWrite::init()
{
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    qputenv("KESTROVA_HOME", home->path().toLocal8Bit());
    QDir().mkpath(KestrovaPaths::baseFolder());
    seam.shown.clear();
    MessageSeam::install(&seam);
    registry = std::make_unique<PortRegistry>(&report);
    form = std::make_unique<RegisterWriteDialog>(*registry);
}

void TestRegisterWrite::cleanup()
{
    form.reset();
    registry.reset();
    MessageSeam::install(nullptr);
    home.reset();
}

PortWorker &TestRegisterWrite::registerWritePort(const QString &portId, Link link, int tcpPort)
{
    const int index = registry->registerPort(portId);
    PortWorker &thread = *registry->worker(index);
    if (link == Link::Tcp) {
        thread.setCommType(CommType::ModbusTcp);
        thread.createSocket();
        thread.setSocketAddress(QStringLiteral("127.0.0.1"), quint16(tcpPort));
        writeListKey(KestrovaPaths::confFile(), setKey(portId), {"2", "0"});
    } else {
        writeListKey(KestrovaPaths::confFile(), setKey(portId), {"0", "19200", "8", "0", "0", "0"});
    }
    return thread;
}

PortWorker &TestRegisterWrite::startReadingPort(const QString &portId, Link link, int tcpPort)
{
    PortWorker &thread = registerWritePort(portId, link, tcpPort);
    const int index = registry->portIndex(portId);
    if (link != Link::Tcp) {
        thread.setBaudRate(19200);
        thread.setStopBits(0);
    }
    registry->channelNames(index).append(QStringLiteral("Level"));

    TestChannel level;
    level.name = QStringLiteral("Level");
    level.offset = PeerRegisterMap::HoldingS16;
    level.decimalsIndex = 0;
    level.responseTime = 30;
    level.timeOut = 400;
    level.directory = home->path();
    startTestChannel(thread, 0, level);
    thread.runningChannels = 1;
    thread.openPort();
    return thread;
}

void TestRegisterWrite::fillDialog(const QString &portId, const QString &slave, const QString &offset,
                                    const QString &value)
{
    form->show();
    form->portCombo()->setEditText(portId);
    form->slaveIdEdit()->setText(slave);
    form->addressEdit()->setText(offset);
    form->valueEdit()->setText(value);
}

void TestRegisterWrite::refusesInvalidInput_data()
{
    QTest::addColumn<QString>("slave");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");

    const QString valueWarning = "Warning: Please enter an integer between -32768 and 65535";
    const QString slaveWarning = "Warning: Please enter the Slave Id between 1 and 247";
    const QString offsetWarning = "Warning: Please enter the offset between 0 and 65535";
    QTest::newRow("value 70000") << "1" << "0" << "70000" << valueWarning;
    QTest::newRow("value 65536") << "1" << "0" << "65536" << valueWarning;
    QTest::newRow("value -32769") << "1" << "0" << "-32769" << valueWarning;
    QTest::newRow("value not whole") << "1" << "0" << "1.5" << valueWarning;
    QTest::newRow("no value") << "1" << "0" << "" << valueWarning;
    QTest::newRow("slave 0") << "0" << "0" << "100" << slaveWarning;
    QTest::newRow("slave 248") << "248" << "0" << "100" << slaveWarning;
    QTest::newRow("no slave") << "" << "0" << "100" << slaveWarning;
    QTest::newRow("offset 65536") << "1" << "65536" << "100" << offsetWarning;
    QTest::newRow("value not a number") << "1" << "0" << "1-2" << valueWarning;
    QTest::newRow("slave not a number") << "1-2" << "0" << "100" << "Error: '1-2' is not a valid integer value";
}

void TestRegisterWrite::refusesInvalidInput()
{
    QFETCH(QString, slave);
    QFETCH(QString, offset);
    QFETCH(QString, value);
    QFETCH(QString, message);

    PeerOptions options;
    options.log = true;
    auto peer = ModbusPeer::startLibmodbusTcp(options);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    const QString portId = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    const int index = registry->registerPort(portId);
    registry->worker(index)->setCommType(CommType::ModbusTcp);
    registry->worker(index)->createSocket();
    writeListKey(KestrovaPaths::confFile(), setKey(portId), {"2", "0"});

    fillDialog(portId, slave, offset, value);
    QTest::mouseClick(form->writeValueButton(), Qt::LeftButton);

    QCOMPARE(seam.shown, QStringList{message});
    // Nothing was written: the lamp says so.
    QCOMPARE(form->lampColour(), RegisterWriteDialog::Failed);
    QTest::qWait(200);
    QVERIFY(peer->requestLog().isEmpty());
    QVERIFY(!registry->worker(index)->isRunning());
}

void TestRegisterWrite::keyFilterTakesDigitsOnly()
{
    form->show();
    // The value takes a sign, a decimal separator and an exponent, for floats and engineering values.
    QTest::keyClicks(form->valueEdit(), "-1a2 ,3e");
    QCOMPARE(form->valueEdit()->text(), QStringLiteral("-12,3e"));
    form->valueEdit()->clear();
    QTest::keyClicks(form->slaveIdEdit(), "-1x7");
    QCOMPARE(form->slaveIdEdit()->text(), QStringLiteral("17"));
    QTest::keyClick(form->slaveIdEdit(), Qt::Key_Backspace);
    QCOMPARE(form->slaveIdEdit()->text(), QStringLiteral("1"));
    QTest::keyClicks(form->valueEdit(), "1234567890123456789012345");
    QCOMPARE(form->valueEdit()->text().size(), 24);

    // Select all, copy and paste are the field's own.
    QTest::keySequence(form->valueEdit(), QKeySequence::SelectAll);
    QTest::keyClicks(form->valueEdit(), "7");
    QCOMPARE(form->valueEdit()->text(), QStringLiteral("7"));
    QGuiApplication::clipboard()->setText(QStringLiteral("-3.25"));
    QTest::keySequence(form->valueEdit(), QKeySequence::SelectAll);
    QTest::keySequence(form->valueEdit(), QKeySequence::Paste);
    QCOMPARE(form->valueEdit()->text(), QStringLiteral("-3.25"));
}

void TestRegisterWrite::enterWrites()
{
    form->show();
    QTest::keyClick(form->addressEdit(), Qt::Key_Return);
    QCOMPARE(seam.shown, QStringList{"Warning: Please enter an integer between -32768 and 65535"});
}

void TestRegisterWrite::addressLabelShowsOffsetPlus40000()
{
    form->show();
    QTest::keyClicks(form->addressEdit(), "12");
    QCOMPARE(form->registerNumberLabel()->text(), QStringLiteral("40012"));
    form->addressEdit()->setText("x");
    QCOMPARE(form->registerNumberLabel()->text(), QStringLiteral("40000"));
}

void TestRegisterWrite::showingEmptiesTheFields()
{
    registry->registerPort(QStringLiteral("ttyS7"));
    registry->registerPort(QStringLiteral("10.0.0.7:502"));
    form->show();
    fillDialog("ttyS7", "5", "6", "7");
    form->hide();
    form->show();
    QCOMPARE(form->portCombo()->currentText(), QString());
    QCOMPARE(form->portCombo()->count(), 2);
    QCOMPARE(form->portCombo()->itemText(1), QStringLiteral("10.0.0.7:502"));
    QCOMPARE(form->slaveIdEdit()->text(), QString());
    QCOMPARE(form->addressEdit()->text(), QString());
    QCOMPARE(form->valueEdit()->text(), QString());
    QCOMPARE(form->protocolGroup()->checkedId(), 0);
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
}

void TestRegisterWrite::writeReachesSlave_data()
{
    QTest::addColumn<Link>("link");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("RTU on a serial line") << Link::Rtu << "100" << "fc=6 addr=0 value=100" << "100";
    QTest::newRow("Modbus TCP") << Link::Tcp << "100" << "fc=6 addr=0 value=100" << "100";
    QTest::newRow("Modbus TCP, -1 as FF FF") << Link::Tcp << "-1" << "fc=6 addr=0 value=65535" << "-1";
    QTest::newRow("Modbus TCP, 65535 is FF FF too") << Link::Tcp << "65535" << "fc=6 addr=0 value=65535" << "-1";
    QTest::newRow("RTU, 40000 unsigned") << Link::Rtu << "40000" << "fc=6 addr=0 value=40000" << "-25536";
}

void TestRegisterWrite::writeReachesSlave()
{
    QFETCH(Link, link);
    QFETCH(QString, value);
    QFETCH(QString, logged);
    QFETCH(QString, readBack);

    PeerOptions options;
    options.log = true;
    std::unique_ptr<PtyPair> line;
    std::unique_ptr<ModbusPeer> peer;
    QString portId;
    if (link == Link::Rtu) {
        line = std::make_unique<PtyPair>();
        QVERIFY2(line->isReady(), qPrintable(line->errorText()));
        peer = ModbusPeer::startLibmodbusRtu(line->endB(), options);
        portId = line->endA();
    } else {
        peer = ModbusPeer::startLibmodbusTcp(options);
        portId = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    }
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));

    PortWorker &thread = startReadingPort(portId, link, peer->port());
    QTRY_VERIFY_WITH_TIMEOUT(report.values().contains("235"), 5000);

    fillDialog(portId, "1", "0", value);
    QTest::mouseClick(form->writeValueButton(), Qt::LeftButton);

    QCOMPARE(form->lampColour(), RegisterWriteDialog::Succeeded);
    QVERIFY(peer->requestLog().contains(logged));
    QVERIFY(thread.isPortOpen());
    QCOMPARE(thread.runningChannels.load(), 1);
    // The port's channel polls again and reads the written value back.
    QTRY_VERIFY_WITH_TIMEOUT(report.values().contains(readBack), 5000);
}

void TestRegisterWrite::silentSlaveTurnsRedAndChannelsResume()
{
    PeerOptions options;
    options.log = true;
    options.silent = true;
    auto peer = ModbusPeer::startLibmodbusTcp(options);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    const QString portId = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    PortWorker &thread = startReadingPort(portId, Link::Tcp, peer->port());
    QVERIFY(peer->waitForRequests(2));

    fillDialog(portId, "1", "0", "100");
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(form->writeValueButton(), Qt::LeftButton);
    const qint64 elapsed = clock.elapsed();

    QCOMPARE(form->lampColour(), RegisterWriteDialog::Failed);
    QVERIFY2(elapsed >= 1400 && elapsed < 10000, qPrintable(QString::number(elapsed)));
    QVERIFY(peer->requestLog().contains("fc=6 addr=0 value=100"));
    QVERIFY(thread.isPortOpen());
    const int seen = peer->requestLog().size();
    QVERIFY(peer->waitForRequests(seen + 3));
    QCOMPARE(peer->requestLog().last(), QStringLiteral("fc=3 addr=0 count=1"));
}

void TestRegisterWrite::closedPortIsOpenAfterWrite()
{
    auto peer = ModbusPeer::startLibmodbusTcp();
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    const QString portId = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    PortWorker &thread = startReadingPort(portId, Link::Tcp, peer->port());
    QTRY_VERIFY_WITH_TIMEOUT(report.values().contains("235"), 5000);
    thread.closePort();
    QVERIFY(!thread.isPortOpen());

    fillDialog(portId, "1", "0", "100");
    form->protocolGroup()->button(0)->setChecked(true);
    QTest::mouseClick(form->writeValueButton(), Qt::LeftButton);

    QCOMPARE(form->lampColour(), RegisterWriteDialog::Succeeded);
    QVERIFY(thread.isPortOpen());
    QTRY_VERIFY_WITH_TIMEOUT(report.values().contains("100"), 5000);
}

void TestRegisterWrite::writesOfEveryType_data()
{
    QTest::addColumn<Peer>("peer");
    QTest::addColumn<Link>("link");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored"); // what the slave's table holds afterwards, as it reports it

    struct Case {
        const char *type;
        const char *value;
        const char *stored;
    };
    // Register 20 on: holding registers the reading tests leave alone.
    const Case cases[] = {
        {"Register (16 bit)", "0", "fc=6 addr=20 value=0"},
        {"Register (16 bit)", "65535", "fc=6 addr=20 value=65535"},
        {"Register (16 bit)", "-32768", "fc=6 addr=20 value=32768"},
        {"Signed Long L32", "-1", "stored fc=16 addr=20 regs=FFFF,FFFF"},
        {"Signed Long L32", "-2147483648", "stored fc=16 addr=20 regs=8000,0000"},
        {"Signed Long L32", "2147483647", "stored fc=16 addr=20 regs=7FFF,FFFF"},
        {"Unsigned Long UL32", "4294967295", "stored fc=16 addr=20 regs=FFFF,FFFF"},
        {"Unsigned Long UL32", "74565", "stored fc=16 addr=20 regs=0001,2345"},
        {"Reverse Unsigned Long RUL32", "74565", "stored fc=16 addr=20 regs=2345,0001"},
        {"Reverse Long RL32", "-2", "stored fc=16 addr=20 regs=FFFE,FFFF"},
        {"Reverse Long RL32", "-2147483648", "stored fc=16 addr=20 regs=0000,8000"},
        {"Float F32", "1.5", "stored fc=16 addr=20 regs=3FC0,0000"},
        {"Float F32", "-2.25", "stored fc=16 addr=20 regs=C010,0000"},
        {"Float F32", "-0", "stored fc=16 addr=20 regs=8000,0000"},
        {"Float F32", "3.4028234663852886e38", "stored fc=16 addr=20 regs=7F7F,FFFF"},
        {"Float F32", "1.4e-45", "stored fc=16 addr=20 regs=0000,0001"}, // the smallest denormal
        {"Reverse Float RF32", "1.5", "stored fc=16 addr=20 regs=0000,3FC0"},
        {"Signed Long Long L64", "-1", "stored fc=16 addr=20 regs=FFFF,FFFF,FFFF,FFFF"},
        {"Signed Long Long L64", "-9223372036854775808", "stored fc=16 addr=20 regs=8000,0000,0000,0000"},
        {"Signed Long Long L64", "9223372036854775807", "stored fc=16 addr=20 regs=7FFF,FFFF,FFFF,FFFF"},
        {"Unsigned Long Long UL64", "18446744073709551615", "stored fc=16 addr=20 regs=FFFF,FFFF,FFFF,FFFF"},
        {"Unsigned Long Long UL64", "9007199254740993", "stored fc=16 addr=20 regs=0020,0000,0000,0001"},
        {"Reverse Long Long RL64", "-2", "stored fc=16 addr=20 regs=FFFE,FFFF,FFFF,FFFF"},
        {"Reverse Unsigned Long Long RUL64", "81985529216486895", "stored fc=16 addr=20 regs=CDEF,89AB,4567,0123"},
        {"Double F64", "1.5", "stored fc=16 addr=20 regs=3FF8,0000,0000,0000"},
        {"Double F64", "-0", "stored fc=16 addr=20 regs=8000,0000,0000,0000"},
        {"Double F64", "1.7976931348623157e308", "stored fc=16 addr=20 regs=7FEF,FFFF,FFFF,FFFF"},
        {"Double F64", "4.9e-324", "stored fc=16 addr=20 regs=0000,0000,0000,0001"}, // the smallest denormal
        {"Reverse Double RF64", "-2.25", "stored fc=16 addr=20 regs=0000,0000,0000,C002"},
        {"Coil (1 on, 0 off)", "1", "stored fc=5 addr=20 coil=1"},
        {"Coil (1 on, 0 off)", "0", "stored fc=5 addr=20 coil=0"},
    };
    const std::pair<Peer, Link> slaves[] = {{Peer::Libmodbus, Link::Tcp}, {Peer::Libmodbus, Link::Rtu},
                                            {Peer::Pymodbus, Link::Tcp},   {Peer::Pymodbus, Link::Rtu},
                                            {Peer::Pymodbus, Link::Ascii}};
    for (const auto &[peer, link] : slaves) {
        for (const Case &c : cases) {
            QTest::addRow("%s %s, %s %s", peer == Peer::Libmodbus ? "libmodbus" : "pymodbus",
                          link == Link::Tcp ? "TCP" : link == Link::Rtu ? "RTU" : "ASCII", c.type, c.value)
                << peer << link << QString::fromLatin1(c.type) << QString::fromLatin1(c.value)
                << QString::fromLatin1(c.stored);
        }
    }
}

void TestRegisterWrite::writesOfEveryType()
{
    QFETCH(Peer, peer);
    QFETCH(Link, link);
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    QLocale::setDefault(QLocale::c());
    RunningPeer &slave = sharedPeer(peer, link);
    QVERIFY2(slave.peer->isReady(), qPrintable(slave.peer->errorText()));
    registerWritePort(slave.portId, link, slave.peer->port());
    const int seenRequests = int(slave.peer->requestLog().size());
    const int seenStores = int(slave.peer->storedLog().size());
    const auto reported = [&] {
        return slave.peer->requestLog().mid(seenRequests) + slave.peer->storedLog().mid(seenStores);
    };

    fillDialog(slave.portId, "1", "20", value);
    form->typeCombo()->setCurrentIndex(typeItem(*form, type));
    form->protocolGroup()->button(link == Link::Ascii ? 1 : 0)->setChecked(true);
    QTest::mouseClick(form->writeValueButton(), Qt::LeftButton);

    QVERIFY2(seam.shown.isEmpty(), qPrintable(seam.shown.value(0)));
    QCOMPARE(form->lampColour(), RegisterWriteDialog::Succeeded);
    QTRY_VERIFY_WITH_TIMEOUT(reported().contains(stored), 3000);
}

void TestRegisterWrite::channelGivesTypeAndScaling()
{
    QLocale::setDefault(QLocale::c());
    PeerOptions options;
    options.log = true;
    auto peer = ModbusPeer::startLibmodbusTcp(options);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    const QString portId = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    PortWorker &thread = registerWritePort(portId, Link::Tcp, peer->port());
    registry->channelNames(0).append(QStringLiteral("Pressure"));
    ChannelSlot &channel = thread.channelSlot(0);
    channel.channelName = QStringLiteral("Pressure");
    channel.slaveId = 1;
    channel.offset = 30;
    channel.function = ModbusFunction::ReadHoldingRegisters;
    channel.ioType = ValueType::U16;
    channel.scaling = ValueScaling{20.0 / 32768, 0, QStringLiteral("bar")}; // 0 to 32768 counts: 0 to 20 bar

    form->showForChannel({0, 0});
    QCOMPARE(form->slaveIdEdit()->text(), QStringLiteral("1"));
    QCOMPARE(form->addressEdit()->text(), QStringLiteral("30"));
    QCOMPARE(form->typeCombo()->currentText(), QStringLiteral("Register (16 bit)"));
    QCOMPARE(form->scalingLabel()->text(), QStringLiteral("raw × 0.0006103515625 + 0 bar"));
    QTest::keyClicks(form->valueEdit(), "10");
    QCOMPARE(form->rawValueLabel()->text(), QStringLiteral("Raw 16384 (register 0x4000)"));

    QTest::mouseClick(form->writeValueButton(), Qt::LeftButton);
    QCOMPARE(form->lampColour(), RegisterWriteDialog::Succeeded);
    QTRY_VERIFY_WITH_TIMEOUT(peer->requestLog().contains("fc=6 addr=30 value=16384"), 3000);

    // Beyond what the register holds, said in the channel's unit.
    form->valueEdit()->setText(QStringLiteral("40"));
    QTest::mouseClick(form->writeValueButton(), Qt::LeftButton);
    QCOMPARE(seam.shown, QStringList{"Warning: Please enter a value between 0 and 39.9993896484375 bar"});
    QCOMPARE(form->lampColour(), RegisterWriteDialog::Failed);

    // A float channel with an offset: the engineering value minus the offset, divided by the scale.
    channel.ioType = ValueType::F32;
    channel.scaling = ValueScaling{0.5, -10, QStringLiteral("°C")};
    form->showForChannel({0, 0});
    QCOMPARE(form->scalingLabel()->text(), QStringLiteral("raw × 0.5 − 10 °C"));
    QCOMPARE(form->typeCombo()->currentText(), QStringLiteral("Float F32"));
    form->valueEdit()->setText(QStringLiteral("-9.25"));
    QCOMPARE(form->rawValueLabel()->text(), QStringLiteral("Raw 1.5 (registers 0x3FC0 0x0000)"));
    QTest::mouseClick(form->writeValueButton(), Qt::LeftButton);
    QCOMPARE(form->lampColour(), RegisterWriteDialog::Succeeded);
    QTRY_VERIFY_WITH_TIMEOUT(peer->storedLog().contains("stored fc=16 addr=30 regs=3FC0,0000"), 3000);

    // A coil channel writes on and off, unscaled; the menu's write is unscaled again.
    channel.function = ModbusFunction::ReadCoils;
    form->showForChannel({0, 0});
    QCOMPARE(form->typeCombo()->currentText(), QStringLiteral("Coil (1 on, 0 off)"));
    QCOMPARE(form->scalingLabel()->text(), QStringLiteral("none: the raw value is written"));
    form->hide();
    form->show();
    QCOMPARE(form->typeCombo()->currentText(), QStringLiteral("Register (16 bit)"));
    QCOMPARE(form->scalingLabel()->text(), QStringLiteral("none: the raw value is written"));
}

void TestRegisterWrite::refusedValueAfterAGoodWriteTurnsTheLampRed()
{
    PeerOptions options;
    auto peer = ModbusPeer::startLibmodbusTcp(options);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    const QString portId = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    registerWritePort(portId, Link::Tcp, peer->port());
    fillDialog(portId, "1", "20", "7");
    QTest::mouseClick(form->writeValueButton(), Qt::LeftButton);
    QCOMPARE(form->lampColour(), RegisterWriteDialog::Succeeded);

    form->valueEdit()->setText(QStringLiteral("70000"));
    QTest::mouseClick(form->writeValueButton(), Qt::LeftButton);
    QCOMPARE(form->lampColour(), RegisterWriteDialog::Failed);
    QCOMPARE(form->resultLamp()->styleSheet().contains(RegisterWriteDialog::Failed.name()), true);
}

void TestRegisterWrite::firstOpensOverTheMainWindow()
{
    QWidget mainWindow;
    mainWindow.setGeometry(300, 200, 900, 600);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    form->setAnchorWindow(&mainWindow);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QPoint offCentre = form->frameGeometry().center() - mainWindow.frameGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));

    // Where the operator moved it, it opens next time.
    form->move(40, 50);
    form->hide();
    form->show();
    QCOMPARE(form->pos(), QPoint(40, 50));
}

QTEST_MAIN(TestRegisterWrite)
#include "tst_registerwrite.moc"
