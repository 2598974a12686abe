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
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QTemporaryDir>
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

enum class Link { Rtu, Tcp };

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
    void silentSlaveTurnsRedAndChannelsResume();
    void closedPortIsOpenAfterWrite();

private:
    // A port with one running S16 channel on holding register 0, read every 100 ms.
    PortWorker &startReadingPort(const QString &portId, Link link, int tcpPort);
    void fillDialog(const QString &portId, const QString &slave, const QString &offset, const QString &value);

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<PortRegistry> registry;
    std::unique_ptr<RegisterWriteDialog> form;
    ValueReport report;
    RecordingSeam seam;
};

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

PortWorker &TestRegisterWrite::startReadingPort(const QString &portId, Link link, int tcpPort)
{
    const int index = registry->registerPort(portId);
    PortWorker &thread = *registry->worker(index);
    if (link == Link::Tcp) {
        thread.setCommType(CommType::ModbusTcp);
        thread.createSocket();
        thread.setSocketAddress(QStringLiteral("127.0.0.1"), quint16(tcpPort));
        writeListKey(KestrovaPaths::confFile(), setKey(portId), {"2", "0"});
    } else {
        thread.setBaudRate(19200);
        thread.setStopBits(0);
        writeListKey(KestrovaPaths::confFile(), setKey(portId), {"0", "19200", "8", "0", "0", "0"});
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

    const QString valueWarning = "Warning: Please enter an integer between -32768 and 32767";
    const QString slaveWarning = "Warning: Please enter the Slave Id between 1 and 247";
    const QString offsetWarning = "Warning: Please enter the offset between 0 and 65535";
    QTest::newRow("value 70000") << "1" << "0" << "70000" << valueWarning;
    QTest::newRow("value -32769") << "1" << "0" << "-32769" << valueWarning;
    QTest::newRow("no value") << "1" << "0" << "" << valueWarning;
    QTest::newRow("slave 0") << "0" << "0" << "100" << slaveWarning;
    QTest::newRow("slave 248") << "248" << "0" << "100" << slaveWarning;
    QTest::newRow("no slave") << "" << "0" << "100" << slaveWarning;
    QTest::newRow("offset 65536") << "1" << "65536" << "100" << offsetWarning;
    QTest::newRow("value not a number") << "1" << "0" << "1-2" << "Error: '1-2' is not a valid integer value";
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
    QCOMPARE(form->lampColour(), RegisterWriteDialog::Untried);
    QTest::qWait(200);
    QVERIFY(peer->requestLog().isEmpty());
    QVERIFY(!registry->worker(index)->isRunning());
}

void TestRegisterWrite::keyFilterTakesDigitsOnly()
{
    form->show();
    QTest::keyClicks(form->valueEdit(), "-1a2 .3");
    QCOMPARE(form->valueEdit()->text(), QStringLiteral("-123"));
    QTest::keyClicks(form->slaveIdEdit(), "-1x7");
    QCOMPARE(form->slaveIdEdit()->text(), QStringLiteral("17"));
    QTest::keyClick(form->slaveIdEdit(), Qt::Key_Backspace);
    QCOMPARE(form->slaveIdEdit()->text(), QStringLiteral("1"));
    QTest::keyClicks(form->valueEdit(), "1234567");
    QCOMPARE(form->valueEdit()->text().size(), 6);
}

void TestRegisterWrite::enterWrites()
{
    form->show();
    QTest::keyClick(form->addressEdit(), Qt::Key_Return);
    QCOMPARE(seam.shown, QStringList{"Warning: Please enter an integer between -32768 and 32767"});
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

QTEST_MAIN(TestRegisterWrite)
#include "tst_registerwrite.moc"
