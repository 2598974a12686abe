// Publishing to a real mosquitto broker on 127.0.0.1, started by the test:
// values of a running channel, a broker that goes away and comes back, a
// restart with a full queue, TLS, and a wrong password.
#include "LogFileLines.h"
#include "MqttBroker.h"
#include "MqttSubscriber.h"
#include "RecordingReport.h"
#include "TestChannel.h"
#include "TestPeers.h"
#include "acquisition/logs/DataLog.h"
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "acquisition/publish/MqttPublisher.h"
#include "acquisition/publish/PublishMessage.h"
#include "acquisition/publish/PublishTopic.h"
#include "config/datalog/DataLogFormat.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString Prefix = QStringLiteral("plant/logger1");
const QByteArray FlowTopic = "plant/logger1/Boiler/Flow";

PublishSettings brokerSettings(int port, int qos = 1)
{
    PublishSettings settings;
    settings.enabled = true;
    settings.host = QStringLiteral("127.0.0.1");
    settings.port = port;
    settings.clientId = QStringLiteral("kestrova-test");
    settings.topicPrefix = Prefix;
    settings.qos = qos;
    return settings;
}

QJsonObject json(const QByteArray &payload)
{
    return QJsonDocument::fromJson(payload).object();
}

// The sample times of a data log file as the payloads carry them.
QStringList loggedTimes(const QString &path)
{
    QStringList times;
    const QStringList lines = logFileLines(path);
    for (int i = 3; i < lines.size(); ++i) {
        QString field = lines.at(i).section(QLatin1Char(';'), 1, 1);
        field.replace(systemDecimalPoint(), QStringLiteral("."));
        times.append(utcTimeText(field.toDouble()));
    }
    return times;
}

QStringList payloadTimes(const QList<ReceivedMessage> &messages, const QByteArray &topic)
{
    QStringList times;
    for (const ReceivedMessage &message : messages) {
        if (message.topic == topic)
            times.append(json(message.payload).value("t").toString());
    }
    return times;
}

bool waitForState(const MqttPublisher &publisher, PublishStatus::State state, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (publisher.status().state != state) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

bool waitForEmptyQueue(const MqttPublisher &publisher, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (publisher.status().queued != 0 || publisher.status().state != PublishStatus::State::Connected) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

} // namespace

class TestMqttPublish : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void valuesAndErrorsArriveInOrder();
    void lastValueIsRetainedAndStatusFollowsTheRun();
    void brokerAwayLosesNothing();
    void restartSendsAFullQueue();
    void tlsWithTheTestCa();
    void wrongPasswordIsReportedWithoutARetryStorm();

private:
    // A Modbus TCP channel "Flow" (group Boiler) on a libmodbus peer, and "Bad"
    // reading an address the peer refuses, both on the registry's one worker.
    void startChannels(uint32_t readIntervalMs, bool withBadChannel = false);
    void stopChannels();
    QString flowLogPath() const;

    std::unique_ptr<QTemporaryDir> work;
    std::unique_ptr<ModbusPeer> peer;
    std::unique_ptr<MqttPublisher> publisher;
    std::unique_ptr<PortRegistry> registry;
    RecordingReport report;
    PortWorker *worker = nullptr;
};

void TestMqttPublish::init()
{
    work = std::make_unique<QTemporaryDir>();
    QVERIFY(work->isValid());
    publisher = std::make_unique<MqttPublisher>(work->filePath("queue"));
    registry = std::make_unique<PortRegistry>(&report);
    registry->setValueSink(publisher.get());
}

void TestMqttPublish::cleanup()
{
    registry.reset();
    publisher.reset();
    peer.reset();
    worker = nullptr;
    work.reset();
}

void TestMqttPublish::startChannels(uint32_t readIntervalMs, bool withBadChannel)
{
    peer = ModbusPeer::startLibmodbusTcp();
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    const int index = registry->registerPort(QStringLiteral("127.0.0.1:%1").arg(peer->port()));
    worker = registry->worker(index);
    worker->commType = 2;
    worker->createSocket();
    worker->setSocketAddress(QStringLiteral("127.0.0.1"), quint16(peer->port()));

    TestChannel flow;
    flow.readInterval = readIntervalMs;
    flow.responseTime = 2;
    flow.directory = work->path();
    registry->channelNames(index).append(flow.name);
    worker->channelSlot(0).groupName = QStringLiteral("Boiler");
    startTestChannel(*worker, 0, flow);
    if (withBadChannel) {
        TestChannel bad = flow;
        bad.name = QStringLiteral("Bad");
        bad.offset = 200;
        registry->channelNames(index).append(bad.name);
        worker->channelSlot(1).groupName = QStringLiteral("Boiler");
        startTestChannel(*worker, 1, bad);
    }
    worker->runningChannels = withBadChannel ? 2 : 1;
    QVERIFY(worker->openPort());
}

void TestMqttPublish::stopChannels()
{
    for (int slot = 0; slot < 2; ++slot)
        worker->channelSlot(slot).active.store(false);
    worker->closePort();
    flushPendingLog(worker->channelSlot(0));
}

QString TestMqttPublish::flowLogPath() const
{
    return dataLogFilePath(worker->channelSlot(0));
}

void TestMqttPublish::valuesAndErrorsArriveInOrder()
{
    auto broker = MqttBroker::start();
    QVERIFY2(broker->isReady(), qPrintable(broker->errorText()));
    MqttSubscriber subscriber(broker->port(), QStringLiteral("plant/#"));
    QVERIFY(subscriber.connect());

    publisher->apply(brokerSettings(broker->port()));
    QVERIFY(waitForState(*publisher, PublishStatus::State::Connected, 5000));
    startChannels(20, true);
    QVERIFY(subscriber.waitForLiveValues(30, 10000));
    stopChannels();
    QVERIFY(waitForEmptyQueue(*publisher, 5000));

    const QStringList logged = loggedTimes(flowLogPath());
    QVERIFY(logged.size() >= 10);
    QTRY_COMPARE_WITH_TIMEOUT(payloadTimes(subscriber.liveValues(), FlowTopic).size(), logged.size(), 5000);
    QCOMPARE(payloadTimes(subscriber.liveValues(), FlowTopic), logged);
    const QByteArray badTopic = "plant/logger1/Boiler/Bad/error";
    const int errorLines = int(logFileLines(work->filePath("Bad_error.txt")).size());
    QVERIFY(errorLines >= 1);
    QTRY_COMPARE_WITH_TIMEOUT(payloadTimes(subscriber.liveValues(), badTopic).size(), errorLines, 5000);

    for (const ReceivedMessage &message : subscriber.liveValues()) {
        const QJsonObject payload = json(message.payload);
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$")
                     .match(payload.value("t").toString())
                     .hasMatch(),
                 message.payload.constData());
        QCOMPARE(message.qos, 1);
        if (message.topic == FlowTopic) {
            QCOMPARE(payload.value("v").toDouble(), 23.5);
            QCOMPARE(payload.value("text").toString(), QStringLiteral("23.5"));
            QCOMPARE(payload.keys().size(), 3);
        } else {
            QCOMPARE(message.topic, badTopic);
            QCOMPARE(payload.value("text").toString(), QStringLiteral("ILLEGAL DATA ADDRESS"));
            QCOMPARE(payload.keys().size(), 2);
        }
    }
}

void TestMqttPublish::lastValueIsRetainedAndStatusFollowsTheRun()
{
    auto broker = MqttBroker::start();
    QVERIFY2(broker->isReady(), qPrintable(broker->errorText()));
    publisher->apply(brokerSettings(broker->port()));
    startChannels(50);
    QVERIFY(waitForState(*publisher, PublishStatus::State::Connected, 5000));
    QTest::qWait(300);
    stopChannels();
    QVERIFY(waitForEmptyQueue(*publisher, 5000));
    const QString lastLogged = loggedTimes(flowLogPath()).last();

    // A subscriber that comes later gets the last value and the state, both retained.
    MqttSubscriber late(broker->port(), QStringLiteral("plant/#"), QStringLiteral("late"));
    QVERIFY(late.connect());
    QTRY_COMPARE_WITH_TIMEOUT(late.messages().size(), 2, 5000);
    for (const ReceivedMessage &message : late.messages()) {
        QVERIFY(message.retain);
        if (message.topic == FlowTopic)
            QCOMPARE(json(message.payload).value("t").toString(), lastLogged);
        else
            QCOMPARE(message, (ReceivedMessage{"plant/logger1/status", "online", 1, true}));
    }

    late.clear();
    publisher->finish();
    QTRY_VERIFY_WITH_TIMEOUT(!late.messages().isEmpty(), 5000);
    QCOMPARE(late.messages().last().topic, QByteArray("plant/logger1/status"));
    QCOMPARE(late.messages().last().payload, QByteArray("offline"));
    QCOMPARE(publisher->status().state, PublishStatus::State::Off);
}

void TestMqttPublish::brokerAwayLosesNothing()
{
    auto broker = MqttBroker::start();
    QVERIFY2(broker->isReady(), qPrintable(broker->errorText()));
    MqttSubscriber subscriber(broker->port(), QStringLiteral("plant/#"));
    QVERIFY(subscriber.connect());
    publisher->apply(brokerSettings(broker->port()));
    QVERIFY(waitForState(*publisher, PublishStatus::State::Connected, 5000));
    startChannels(10);
    QVERIFY(subscriber.waitForLiveValues(20, 5000));

    broker->stop();
    const QStringList beforeStop = payloadTimes(subscriber.liveValues(), FlowTopic);
    QVERIFY(waitForState(*publisher, PublishStatus::State::Waiting, 5000));
    QTest::qWait(1500);
    const PublishStatus away = publisher->status();
    QVERIFY2(away.queued > 20, qPrintable(away.text()));
    QCOMPARE(away.dropped, 0);

    QVERIFY2(broker->restart(), qPrintable(broker->errorText()));
    QVERIFY(waitForState(*publisher, PublishStatus::State::Connected, 15000));
    QTest::qWait(300);
    stopChannels();
    QVERIFY(waitForEmptyQueue(*publisher, 10000));

    // Repeats do not count: the broker may still be passing on the last values
    // when the resent ones have already made up the number.
    const QStringList logged = loggedTimes(flowLogPath());
    QStringList firstArrivals;
    QStringList repeats;
    const auto sortArrivals = [&] {
        firstArrivals.clear();
        repeats.clear();
        for (const QString &time : payloadTimes(subscriber.liveValues(), FlowTopic)) {
            if (firstArrivals.contains(time))
                repeats.append(time);
            else
                firstArrivals.append(time);
        }
        return firstArrivals.size();
    };
    QTRY_VERIFY_WITH_TIMEOUT(sortArrivals() >= logged.size(), 15000);
    QCOMPARE(firstArrivals, logged);
    // A repeat is only the resending, marked as such, of a message that was on
    // its way when the broker went: to it from the publisher (at most the
    // publisher's messages in flight) or from it to the subscriber (the broker's).
    constexpr int InFlightBothWays = 100 + 20;
    const QStringList lastBeforeStop = beforeStop.mid(std::max<qsizetype>(0, beforeStop.size() - InFlightBothWays));
    for (const QString &time : repeats)
        QVERIFY2(lastBeforeStop.contains(time), qPrintable(time));
    qInfo("%lld values logged, %lld arrived twice", qlonglong(logged.size()), qlonglong(repeats.size()));
}

void TestMqttPublish::restartSendsAFullQueue()
{
    // The broker is away while the queue fills beyond its limit.
    auto broker = MqttBroker::start();
    QVERIFY2(broker->isReady(), qPrintable(broker->errorText()));
    broker->stop();
    PublishSettings settings = brokerSettings(broker->port());
    settings.queueLimitMB = 1;
    publisher->apply(settings);
    QVERIFY(waitForState(*publisher, PublishStatus::State::Waiting, 5000));
    constexpr int Fed = 30000;
    const double start = localNowDays();
    for (int i = 0; i < Fed; ++i)
        publisher->takeValue(QStringLiteral("Boiler"), QStringLiteral("Flow"), start + i / 86400000.0,
                             QString::number(i));
    const auto isFull = [&] {
        const PublishStatus now = publisher->status();
        return now.dropped > 0 && now.queued + now.dropped == Fed;
    };
    QTRY_VERIFY_WITH_TIMEOUT(isFull(), 10000);
    const PublishStatus full = publisher->status();
    QVERIFY2(full.queued > 1000, qPrintable(full.text()));
    publisher->finish();
    publisher.reset();
    registry->setValueSink(nullptr);

    // The next run sends the queue, oldest first, and knows what was dropped.
    QVERIFY2(broker->restart(), qPrintable(broker->errorText()));
    MqttSubscriber subscriber(broker->port(), QStringLiteral("plant/#"));
    QVERIFY(subscriber.connect());
    publisher = std::make_unique<MqttPublisher>(work->filePath("queue"));
    publisher->apply(settings);
    QVERIFY(subscriber.waitForLiveValues(int(full.queued), 30000));
    QVERIFY(waitForEmptyQueue(*publisher, 5000));
    const QList<ReceivedMessage> values = subscriber.liveValues();
    QCOMPARE(values.size(), int(full.queued));
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(json(values.at(i).payload).value("text").toString(), QString::number(full.dropped + i));
    QCOMPARE(publisher->status().dropped, full.dropped);
}

void TestMqttPublish::tlsWithTheTestCa()
{
    BrokerOptions options;
    options.tls = true;
    auto broker = MqttBroker::start(options);
    QVERIFY2(broker->isReady(), qPrintable(broker->errorText()));
    MqttSubscriber subscriber(broker->port(), QStringLiteral("plant/#"));
    subscriber.useTls(broker->caFile());
    QVERIFY(subscriber.connect());

    // A CA that did not sign the broker's certificate: refused, with the reason, and kept queued.
    PublishSettings settings = brokerSettings(broker->port());
    settings.tls = true;
    settings.caFile = broker->foreignCaFile();
    publisher->apply(settings);
    startChannels(20);
    QVERIFY(waitForState(*publisher, PublishStatus::State::Waiting, 5000));
    QVERIFY2(publisher->status().detail.contains("certificate verify failed"), qPrintable(publisher->status().text()));
    QTest::qWait(300);
    QVERIFY(subscriber.liveValues().isEmpty());

    settings.caFile = broker->caFile();
    publisher->apply(settings);
    QVERIFY2(waitForState(*publisher, PublishStatus::State::Connected, 5000), qPrintable(publisher->status().text()));
    QTest::qWait(200);
    stopChannels();
    QVERIFY(waitForEmptyQueue(*publisher, 5000));
    const QStringList logged = loggedTimes(flowLogPath());
    QTRY_COMPARE_WITH_TIMEOUT(payloadTimes(subscriber.liveValues(), FlowTopic), logged, 5000);
}

void TestMqttPublish::wrongPasswordIsReportedWithoutARetryStorm()
{
    BrokerOptions options;
    options.user = QStringLiteral("logger");
    options.password = QStringLiteral("right horse battery");
    auto broker = MqttBroker::start(options);
    QVERIFY2(broker->isReady(), qPrintable(broker->errorText()));

    PublishSettings settings = brokerSettings(broker->port());
    settings.user = options.user;
    settings.password = QStringLiteral("Tr0ub4dor&3");
    QSignalSpy changes(publisher.get(), &MqttPublisher::statusChanged);
    publisher->apply(settings);
    startChannels(20);
    QVERIFY(waitForState(*publisher, PublishStatus::State::Refused, 5000));
    const PublishStatus refused = publisher->status();
    QCOMPARE(refused.detail, QStringLiteral("wrong user name or password"));
    QVERIFY2(refused.retrySeconds >= 20, qPrintable(refused.text()));
    QVERIFY(!refused.text().contains(settings.password));
    QTest::qWait(3000);
    QCOMPARE(broker->connectionCount(), 1);
    QCOMPARE(publisher->status().state, PublishStatus::State::Refused);
    QVERIFY(publisher->status().queued > 50);

    // The right password: what waited arrives.
    MqttSubscriber subscriber(broker->port(), QStringLiteral("plant/#"));
    subscriber.useLogin(options.user, options.password);
    QVERIFY(subscriber.connect());
    settings.password = options.password;
    publisher->apply(settings);
    QVERIFY(waitForState(*publisher, PublishStatus::State::Connected, 5000));
    stopChannels();
    QVERIFY(waitForEmptyQueue(*publisher, 5000));
    QTRY_COMPARE_WITH_TIMEOUT(payloadTimes(subscriber.liveValues(), FlowTopic), loggedTimes(flowLogPath()), 5000);
}

QTEST_GUILESS_MAIN(TestMqttPublish)
#include "tst_mqttpublish.moc"
