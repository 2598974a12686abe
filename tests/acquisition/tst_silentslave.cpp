// A slave that stops answering while its line stays: the values the worker still
// held in memory reach the data log within a second though no value comes after them,
// and the screen is told once that the channel fails, and once that it answers again.
#include "acquisition/logs/DataLog.h"
#include "acquisition/polling/ChannelNameList.h"
#include "acquisition/polling/PortWorker.h"
#include "tests/acquisition/support/LogFileLines.h"
#include "tests/acquisition/support/RecordingReport.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/TestChannel.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestSilentSlave : public QObject {
    Q_OBJECT

private slots:
    void heldLinesReachTheFileWithoutAnotherValue_data();
    void heldLinesReachTheFileWithoutAnotherValue();
    void failingChannelIsToldOnceUntilItAnswersAgain();
};

void TestSilentSlave::heldLinesReachTheFileWithoutAnotherValue_data()
{
    QTest::addColumn<uint32_t>("timeOutMs"); // a poll of the silent slave lasts this long
    QTest::newRow("short polls") << uint32_t(100);
    QTest::newRow("polls longer than a second") << uint32_t(1500);
}

void TestSilentSlave::heldLinesReachTheFileWithoutAnotherValue()
{
    QFETCH(uint32_t, timeOutMs);
    QTemporaryDir logs;
    QVERIFY(logs.isValid());
    PtyPair line;
    QVERIFY2(line.isReady(), qPrintable(line.errorText()));
    PeerOptions options;
    options.log = true;
    options.countReads = true;
    auto peer = ModbusPeer::startLibmodbusRtu(line.endB(), options);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));

    RecordingReport report;
    ChannelNameList names;
    names.assign({QStringLiteral("Level")});
    PortWorker worker(&report);
    worker.setChannelCountSource(names.countSource());
    worker.setPortName(line.endA());
    worker.setBaudRate(19200);
    worker.runningChannels = 1;
    TestChannel channel;
    channel.name = QStringLiteral("Level");
    channel.offset = 30;
    channel.decimalsIndex = 0;
    channel.readInterval = 40; // faster than the write delay: lines wait for each other
    channel.timeOut = timeOutMs;
    channel.directory = logs.path();
    startTestChannel(worker, 0, channel);
    QVERIFY(worker.openPort());
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 20, 10000);

    // Gone silent: the slave ends, the line stays; every poll now times out.
    peer->stop();
    int served = 0;
    static const QRegularExpression read(QStringLiteral("served=(\\d+)"));
    for (const QString &request : peer->requestLog())
        served = std::max(served, read.match(request).captured(1).toInt());
    QTest::qWait(1000);
    const QStringList lines = logFileLines(dataLogFilePath(worker.channelSlot(0)));

    // The last answer may have come too late to be taken; every one before it is there.
    QVERIFY2(lines.size() >= 3 + served - 1, qPrintable(QStringLiteral("%1 lines for %2 values served")
                                                          .arg(lines.size() - 3)
                                                          .arg(served)));
    for (int value = 1; value < served; ++value)
        QVERIFY2(lines.at(2 + value).endsWith(QLatin1Char(';') + QString::number(value)), qPrintable(lines.at(2 + value)));
    worker.stop();
}

void TestSilentSlave::failingChannelIsToldOnceUntilItAnswersAgain()
{
    QTemporaryDir logs;
    QVERIFY(logs.isValid());
    PtyPair line;
    QVERIFY2(line.isReady(), qPrintable(line.errorText()));
    auto peer = ModbusPeer::startLibmodbusRtu(line.endB());
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));

    RecordingReport report;
    ChannelNameList names;
    names.assign({QStringLiteral("Level")});
    PortWorker worker(&report);
    worker.setChannelCountSource(names.countSource());
    worker.setPortName(line.endA());
    worker.setBaudRate(19200);
    worker.portIndex = 4;
    worker.runningChannels = 1;
    TestChannel channel;
    channel.name = QStringLiteral("Level");
    channel.offset = 30;
    channel.readInterval = 40;
    channel.timeOut = 100;
    channel.directory = logs.path();
    startTestChannel(worker, 0, channel);
    QVERIFY(worker.openPort());
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= 3, 10000);
    QVERIFY(report.faults().isEmpty());

    // A failed answer or two say nothing yet; the third in a row is told, once.
    peer->stop();
    const auto timeouts = [&] { return report.messages().count(QStringLiteral("Level : TIMEOUT ERROR")); };
    QTRY_VERIFY_WITH_TIMEOUT(timeouts() >= 8, 10000);
    QCOMPARE(report.faults(), QStringList{QStringLiteral("Level 4:0 TIMEOUT ERROR")});

    // Back: told once, before its next value.
    const int valuesBefore = report.valueCount();
    QVERIFY(peer->restart());
    QTRY_VERIFY_WITH_TIMEOUT(report.valueCount() >= valuesBefore + 3, 10000);
    // (A request cut by the restart may change the fault's text first.)
    const QStringList faults = report.faults();
    QCOMPARE(faults.count(QStringLiteral("Level 4:0 TIMEOUT ERROR")), 1);
    QCOMPARE(faults.last(), QStringLiteral("Level 4:0 "));
    QCOMPARE(faults.count(QStringLiteral("Level 4:0 ")), 1);
    worker.stop();
}

QTEST_GUILESS_MAIN(TestSilentSlave)
#include "tst_silentslave.moc"
