// A node that goes away and comes back: told once when lost and once when back,
// in the status bar and in every channel's error log; polled again by itself.
#include "acquisition/logs/ErrorLog.h"
#include "acquisition/polling/ChannelNameList.h"
#include "acquisition/polling/PortWorker.h"
#include "tests/acquisition/support/LogFileLines.h"
#include "tests/acquisition/support/RecordingReport.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/TestChannel.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestLostConnection : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lostNodeIsToldOncePerOutage();
    void nodeUnreachableAtTheStartIsToldAndTriedAgain();

private:
    void prepareWorker();
    int count(const QString &message) const { return int(report.messages().count(message)); }
    QString node() const { return QStringLiteral("127.0.0.1:%1").arg(peer->port()); }
    QStringList errorLines(int slotIndex) const;

    std::unique_ptr<QTemporaryDir> logs;
    std::unique_ptr<ModbusPeer> peer;
    RecordingReport report;
    ChannelNameList names;
    std::unique_ptr<PortWorker> worker;
};

void TestLostConnection::init()
{
    logs = std::make_unique<QTemporaryDir>();
    QVERIFY(logs->isValid());
    report.clear();
    peer = ModbusPeer::startLibmodbusTcp();
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    worker = std::make_unique<PortWorker>(&report);
}

void TestLostConnection::cleanup()
{
    worker.reset();
    peer.reset();
    logs.reset();
}

void TestLostConnection::prepareWorker()
{
    names.assign({QStringLiteral("Level"), QStringLiteral("Flow")});
    worker->setChannelCountSource(names.countSource());
    worker->setPortName(node());
    worker->setCommType(CommType::ModbusTcp);
    worker->createSocket();
    worker->setSocketAddress(QStringLiteral("127.0.0.1"), quint16(peer->port()));
    worker->runningChannels = 2;
    for (int i = 0; i < 2; ++i) {
        TestChannel channel;
        channel.name = names.list().at(i);
        channel.offset = PeerRegisterMap::HoldingS16;
        channel.readInterval = 100;
        channel.directory = logs->path();
        startTestChannel(*worker, i, channel);
    }
}

QStringList TestLostConnection::errorLines(int slotIndex) const
{
    QStringList messages;
    for (const QString &line : logFileLines(errorLogFilePath(worker->channelSlot(slotIndex))))
        messages << line.section(QLatin1Char(' '), 2); // after the date and the time
    return messages;
}

void TestLostConnection::lostNodeIsToldOncePerOutage()
{
    prepareWorker();
    QVERIFY(worker->openPort());
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 4, 10000);

    peer->stop();
    const QString lost = node() + QStringLiteral(" : NO CONNECTION");
    QTRY_COMPARE_WITH_TIMEOUT(count(lost), 1, 10000);
    QTest::qWait(int(PortWorker::ReconnectPauseMs) + 1500); // at least one more failed attempt
    QCOMPARE(count(lost), 1);

    QVERIFY(peer->restart());
    const QString back = node() + QStringLiteral(" : CONNECTION RESTORED");
    QTRY_COMPARE_WITH_TIMEOUT(count(back), 1, 15000);
    const int valuesBack = report.valueCount();
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= valuesBack + 2, 10000);
    worker->stop();

    for (int slot = 0; slot < 2; ++slot)
        QCOMPARE(errorLines(slot), (QStringList{lost, back}));
}

void TestLostConnection::nodeUnreachableAtTheStartIsToldAndTriedAgain()
{
    peer->stop();
    prepareWorker();
    QVERIFY(!worker->openPort());
    const QString lost = node() + QStringLiteral(" : NO CONNECTION");
    QCOMPARE(count(lost), 1);
    QCOMPARE(report.valueCount(), 0);

    QVERIFY(peer->restart());
    QTRY_COMPARE_WITH_TIMEOUT(count(node() + QStringLiteral(" : CONNECTION RESTORED")), 1, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 2, 10000);
    worker->stop();
    QCOMPARE(errorLines(0).value(0), lost);
}

QTEST_GUILESS_MAIN(TestLostConnection)
#include "tst_lostconnection.moc"
