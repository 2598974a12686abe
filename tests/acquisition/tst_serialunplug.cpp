// A serial device that goes away (an adapter unplugged) and comes back under the
// same name: told once when lost and once when back, in the status bar and in
// every channel's error log, reopened by itself and polled again.
#include "acquisition/logs/ErrorLog.h"
#include "acquisition/polling/ChannelNameList.h"
#include "acquisition/polling/PortWorker.h"
#include "tests/acquisition/support/LogFileLines.h"
#include "tests/acquisition/support/RecordingReport.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/TestChannel.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestSerialUnplug : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void unpluggedDeviceIsToldOnceAndReopened();

private:
    int count(const QString &message) const { return int(report.messages().count(message)); }
    QStringList errorLines(int slotIndex) const;

    std::unique_ptr<QTemporaryDir> logs;
    std::unique_ptr<PtyPair> line;
    std::unique_ptr<ModbusPeer> peer;
    RecordingReport report;
    ChannelNameList names;
    std::unique_ptr<PortWorker> worker;
};

void TestSerialUnplug::init()
{
    logs = std::make_unique<QTemporaryDir>();
    QVERIFY(logs->isValid());
    report.clear();
    line = std::make_unique<PtyPair>();
    QVERIFY2(line->isReady(), qPrintable(line->errorText()));
    peer = ModbusPeer::startLibmodbusRtu(line->endB());
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));

    worker = std::make_unique<PortWorker>(&report);
    names.assign({QStringLiteral("Level"), QStringLiteral("Flow")});
    worker->setChannelCountSource(names.countSource());
    worker->setPortName(line->endA());
    worker->setBaudRate(19200);
    worker->setCommType(CommType::Serial);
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

void TestSerialUnplug::cleanup()
{
    worker.reset();
    peer.reset();
    line.reset();
    logs.reset();
}

QStringList TestSerialUnplug::errorLines(int slotIndex) const
{
    QStringList messages;
    for (const QString &text : logFileLines(errorLogFilePath(worker->channelSlot(slotIndex))))
        messages << text.section(QLatin1Char(' '), 2); // after the date and the time
    return messages;
}

void TestSerialUnplug::unpluggedDeviceIsToldOnceAndReopened()
{
    QVERIFY(worker->openPort());
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 4, 10000);

    // Unplugged: the device node is gone (and the instrument behind it ends too).
    line->stop();
    peer->stop();
    QVERIFY(!QFileInfo::exists(line->endA()));
    const QString lost = line->endA() + QStringLiteral(" : NO CONNECTION");
    QTRY_COMPARE_WITH_TIMEOUT(count(lost), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(worker->portOpen.load(), 0, 5000);
    QTest::qWait(int(PortWorker::ReconnectPauseMs) + 1500); // at least one more failed open
    QCOMPARE(count(lost), 1);
    const int valuesWhileLost = report.valueCount();

    // Plugged in again under the same name.
    QVERIFY2(line->restart(), qPrintable(line->errorText()));
    QVERIFY(peer->restart());
    const QString back = line->endA() + QStringLiteral(" : CONNECTION RESTORED");
    QTRY_COMPARE_WITH_TIMEOUT(count(back), 1, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= valuesWhileLost + 4, 10000);
    QCOMPARE(worker->portOpen.load(), 1);
    worker->stop();

    QCOMPARE(count(lost), 1);
    QCOMPARE(count(back), 1);
    // Each channel's error log tells the outage once. A poll under way when the line
    // went, or sent before the instrument was up again, may have timed out besides.
    for (int slot = 0; slot < 2; ++slot) {
        const QStringList lines = errorLines(slot);
        const QString timeout = names.list().at(slot) + QStringLiteral(" : TIMEOUT ERROR");
        QStringList told = lines;
        told.removeAll(timeout);
        QVERIFY2(told == (QStringList{lost, back}), qPrintable(lines.join(QStringLiteral(" | "))));
    }
}

QTEST_GUILESS_MAIN(TestSerialUnplug)
#include "tst_serialunplug.moc"
