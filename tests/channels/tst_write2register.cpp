#include "ConfIni.h"
#include "KestrovaPaths.h"
#include "ListKey.h"
#include "PeerRegisterMap.h"
#include "TEngineReport.h"
#include "TFormWrite2Register.h"
#include "TMessageSeam.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"
#include "TestChannel.h"
#include "TestPeers.h"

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

class RecordingSeam final : public TMessageSeam {
public:
    void Show(const QString &caption, const QString &text) override { shown.append(caption + ": " + text); }
    bool Ask(const QString &, const QString &) override { return false; }
    QStringList shown;
};

// The values the port's channel delivers, from the worker's thread.
class ValueReport final : public TEngineReport {
public:
    void ShowChannelValue(const QString &, const QString &valueText) override
    {
        QMutexLocker lock(&mutex);
        values.append(valueText);
    }
    void ShowCommMessage(const QString &) override {}
    void FeedChartPoint(const QString &, int, int, double, double, const QString &, uint32_t) override {}

    QStringList Values() const
    {
        QMutexLocker lock(&mutex);
        return values;
    }

private:
    mutable QMutex mutex;
    QStringList values;
};

enum class Link { Rtu, Tcp };

} // namespace

class TestWrite2Register : public QObject {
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
    TSeriThread &StartReadingPort(const QString &portId, Link link, int tcpPort);
    void FillDialog(const QString &portId, const QString &slave, const QString &offset, const QString &value);

    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<TPortRegistry> registry;
    std::unique_ptr<TFormWrite2Register> form;
    ValueReport report;
    RecordingSeam seam;
};

void TestWrite2Register::init()
{
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    qputenv("KESTROVA_HOME", home->path().toLocal8Bit());
    QDir().mkpath(KestrovaPaths::BaseFolder());
    seam.shown.clear();
    TMessageSeam::Install(&seam);
    registry = std::make_unique<TPortRegistry>(&report);
    form = std::make_unique<TFormWrite2Register>(*registry);
}

void TestWrite2Register::cleanup()
{
    form.reset();
    registry.reset();
    TMessageSeam::Install(nullptr);
    home.reset();
}

TSeriThread &TestWrite2Register::StartReadingPort(const QString &portId, Link link, int tcpPort)
{
    const int index = registry->RegisterPort(portId);
    TSeriThread &thread = *registry->ThreadTable[index];
    if (link == Link::Tcp) {
        thread.CommType = 2;
        thread.CreateSocket();
        thread.SetSocketAddress(QStringLiteral("127.0.0.1"), quint16(tcpPort));
        WriteListKey(KestrovaPaths::ConfFile(), SetKey(portId), {"2", "0"});
    } else {
        thread.SetBaudRate(19200);
        thread.SetStopBits(0);
        WriteListKey(KestrovaPaths::ConfFile(), SetKey(portId), {"0", "19200", "8", "0", "0", "0"});
    }
    registry->ChannelNames[index].append(QStringLiteral("Level"));

    TTestChannel level;
    level.Name = QStringLiteral("Level");
    level.Offset = PeerRegisterMap::kHoldingS16;
    level.FormatFloat = QStringLiteral("0");
    level.ResponseTime = 30;
    level.TimeOut = 400;
    level.Directory = home->path();
    StartTestChannel(thread, 0, level);
    thread.RunningChannels = 1;
    thread.OpenPort();
    return thread;
}

void TestWrite2Register::FillDialog(const QString &portId, const QString &slave, const QString &offset,
                                    const QString &value)
{
    form->show();
    form->ComboComport()->setEditText(portId);
    form->EditSlaveId()->setText(slave);
    form->EditAddress()->setText(offset);
    form->EditValue()->setText(value);
}

void TestWrite2Register::refusesInvalidInput_data()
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

void TestWrite2Register::refusesInvalidInput()
{
    QFETCH(QString, slave);
    QFETCH(QString, offset);
    QFETCH(QString, value);
    QFETCH(QString, message);

    TPeerOptions options;
    options.log = true;
    auto peer = TModbusPeer::startLibmodbusTcp(options);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    const QString portId = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    const int index = registry->RegisterPort(portId);
    registry->ThreadTable[index]->CommType = 2;
    registry->ThreadTable[index]->CreateSocket();
    WriteListKey(KestrovaPaths::ConfFile(), SetKey(portId), {"2", "0"});

    FillDialog(portId, slave, offset, value);
    QTest::mouseClick(form->ButtonWriteValue(), Qt::LeftButton);

    QCOMPARE(seam.shown, QStringList{message});
    QCOMPARE(form->ShapeColor(), TFormWrite2Register::Untried);
    QTest::qWait(200);
    QVERIFY(peer->requestLog().isEmpty());
    QVERIFY(!registry->ThreadTable[index]->isRunning());
}

void TestWrite2Register::keyFilterTakesDigitsOnly()
{
    form->show();
    QTest::keyClicks(form->EditValue(), "-1a2 .3");
    QCOMPARE(form->EditValue()->text(), QStringLiteral("-123"));
    QTest::keyClicks(form->EditSlaveId(), "-1x7");
    QCOMPARE(form->EditSlaveId()->text(), QStringLiteral("17"));
    QTest::keyClick(form->EditSlaveId(), Qt::Key_Backspace);
    QCOMPARE(form->EditSlaveId()->text(), QStringLiteral("1"));
    QTest::keyClicks(form->EditValue(), "1234567");
    QCOMPARE(form->EditValue()->text().size(), 6);
}

void TestWrite2Register::enterWrites()
{
    form->show();
    QTest::keyClick(form->EditAddress(), Qt::Key_Return);
    QCOMPARE(seam.shown, QStringList{"Warning: Please enter an integer between -32768 and 32767"});
}

void TestWrite2Register::addressLabelShowsOffsetPlus40000()
{
    form->show();
    QTest::keyClicks(form->EditAddress(), "12");
    QCOMPARE(form->Label5()->text(), QStringLiteral("40012"));
    form->EditAddress()->setText("x");
    QCOMPARE(form->Label5()->text(), QStringLiteral("40000"));
}

void TestWrite2Register::showingEmptiesTheFields()
{
    registry->RegisterPort(QStringLiteral("ttyS7"));
    registry->RegisterPort(QStringLiteral("10.0.0.7:502"));
    form->show();
    FillDialog("ttyS7", "5", "6", "7");
    form->hide();
    form->show();
    QCOMPARE(form->ComboComport()->currentText(), QString());
    QCOMPARE(form->ComboComport()->count(), 2);
    QCOMPARE(form->ComboComport()->itemText(1), QStringLiteral("10.0.0.7:502"));
    QCOMPARE(form->EditSlaveId()->text(), QString());
    QCOMPARE(form->EditAddress()->text(), QString());
    QCOMPARE(form->EditValue()->text(), QString());
    QCOMPARE(form->RadioProtocol()->checkedId(), 0);
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
}

void TestWrite2Register::writeReachesSlave_data()
{
    QTest::addColumn<Link>("link");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("RTU on a serial line") << Link::Rtu << "100" << "fc=6 addr=0 value=100" << "100";
    QTest::newRow("Modbus TCP") << Link::Tcp << "100" << "fc=6 addr=0 value=100" << "100";
    QTest::newRow("Modbus TCP, -1 as FF FF") << Link::Tcp << "-1" << "fc=6 addr=0 value=65535" << "-1";
}

void TestWrite2Register::writeReachesSlave()
{
    QFETCH(Link, link);
    QFETCH(QString, value);
    QFETCH(QString, logged);
    QFETCH(QString, readBack);

    TPeerOptions options;
    options.log = true;
    std::unique_ptr<TPtyPair> line;
    std::unique_ptr<TModbusPeer> peer;
    QString portId;
    if (link == Link::Rtu) {
        line = std::make_unique<TPtyPair>();
        QVERIFY2(line->isReady(), qPrintable(line->errorText()));
        peer = TModbusPeer::startLibmodbusRtu(line->endB(), options);
        portId = line->endA();
    } else {
        peer = TModbusPeer::startLibmodbusTcp(options);
        portId = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    }
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));

    TSeriThread &thread = StartReadingPort(portId, link, peer->port());
    QTRY_VERIFY_WITH_TIMEOUT(report.Values().contains("235"), 5000);

    FillDialog(portId, "1", "0", value);
    QTest::mouseClick(form->ButtonWriteValue(), Qt::LeftButton);

    QCOMPARE(form->ShapeColor(), TFormWrite2Register::Succeeded);
    QVERIFY(peer->requestLog().contains(logged));
    QVERIFY(thread.IsPortOpen());
    QCOMPARE(thread.RunningChannels.load(), 1);
    // The port's channel polls again and reads the written value back.
    QTRY_VERIFY_WITH_TIMEOUT(report.Values().contains(readBack), 5000);
}

void TestWrite2Register::silentSlaveTurnsRedAndChannelsResume()
{
    TPeerOptions options;
    options.log = true;
    options.silent = true;
    auto peer = TModbusPeer::startLibmodbusTcp(options);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    const QString portId = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    TSeriThread &thread = StartReadingPort(portId, Link::Tcp, peer->port());
    QVERIFY(peer->waitForRequests(2));

    FillDialog(portId, "1", "0", "100");
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(form->ButtonWriteValue(), Qt::LeftButton);
    const qint64 elapsed = clock.elapsed();

    QCOMPARE(form->ShapeColor(), TFormWrite2Register::Failed);
    QVERIFY2(elapsed >= 1400 && elapsed < 10000, qPrintable(QString::number(elapsed)));
    QVERIFY(peer->requestLog().contains("fc=6 addr=0 value=100"));
    QVERIFY(thread.IsPortOpen());
    const int seen = peer->requestLog().size();
    QVERIFY(peer->waitForRequests(seen + 3));
    QCOMPARE(peer->requestLog().last(), QStringLiteral("fc=3 addr=0 count=1"));
}

void TestWrite2Register::closedPortIsOpenAfterWrite()
{
    auto peer = TModbusPeer::startLibmodbusTcp();
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    const QString portId = QStringLiteral("127.0.0.1:%1").arg(peer->port());
    TSeriThread &thread = StartReadingPort(portId, Link::Tcp, peer->port());
    QTRY_VERIFY_WITH_TIMEOUT(report.Values().contains("235"), 5000);
    thread.ClosePort();
    QVERIFY(!thread.IsPortOpen());

    FillDialog(portId, "1", "0", "100");
    form->RadioProtocol()->button(0)->setChecked(true);
    QTest::mouseClick(form->ButtonWriteValue(), Qt::LeftButton);

    QCOMPARE(form->ShapeColor(), TFormWrite2Register::Succeeded);
    QVERIFY(thread.IsPortOpen());
    QTRY_VERIFY_WITH_TIMEOUT(report.Values().contains("100"), 5000);
}

QTEST_MAIN(TestWrite2Register)
#include "tst_write2register.moc"
