// Publishing to a real mosquitto broker on 127.0.0.1, started by the test:
// values of a running channel, a broker that goes away and comes back, a
// restart with a full queue, TLS (with the system's CAs too), a wrong password,
// names no topic holds as they stand, messages the broker refuses, and stored
// settings that cannot work.
#include "acquisition/logs/DataLog.h"
#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "acquisition/publish/MqttPublisher.h"
#include "acquisition/publish/PublishMessage.h"
#include "acquisition/publish/PublishQueue.h"
#include "acquisition/publish/PublishTopic.h"
#include "config/datalog/DataLogFormat.h"
#include "tests/acquisition/support/LogFileLines.h"
#include "tests/acquisition/support/RecordingReport.h"
#include "tests/peers/Mqtt311Gate.h"
#include "tests/peers/MqttBroker.h"
#include "tests/peers/MqttSubscriber.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/TestChannel.h"

#include "config/PublishSettings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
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

// A field of the payloads that arrived on a topic, in order: "t" the time, "text" the value text.
QStringList payloadField(const QList<ReceivedMessage> &messages, const QByteArray &topic, const QString &field)
{
    QStringList values;
    for (const ReceivedMessage &message : messages) {
        if (message.topic == topic)
            values.append(json(message.payload).value(field).toString());
    }
    return values;
}

QStringList payloadTimes(const QList<ReceivedMessage> &messages, const QByteArray &topic)
{
    return payloadField(messages, topic, QStringLiteral("t"));
}

QStringList payloadTexts(const QList<ReceivedMessage> &messages, const QByteArray &topic)
{
    return payloadField(messages, topic, QStringLiteral("text"));
}

// Waits, bounded, until the publisher's status is as wanted.
bool waitForStatus(const MqttPublisher &publisher, const std::function<bool(const PublishStatus &)> &wanted,
                   int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!wanted(publisher.status())) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

bool waitForState(const MqttPublisher &publisher, PublishStatus::State state, int timeoutMs)
{
    return waitForStatus(publisher, [state](const PublishStatus &status) { return status.state == state; }, timeoutMs);
}

bool waitForEmptyQueue(const MqttPublisher &publisher, int timeoutMs)
{
    return waitForStatus(
        publisher,
        [](const PublishStatus &status) {
            return status.queued == 0 && status.state == PublishStatus::State::Connected;
        },
        timeoutMs);
}

// Nothing queued any more, whatever the state.
bool waitForNothingQueued(const MqttPublisher &publisher, int timeoutMs)
{
    return waitForStatus(publisher, [](const PublishStatus &status) { return status.queued == 0; }, timeoutMs);
}

QStringList numbers(int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(QString::number(i));
    return texts;
}

enum class BrokerKind { Plain, UpToQoS1, Tls, WrongName, Expired, SelfSigned };

std::unique_ptr<MqttBroker> startBroker(BrokerKind kind)
{
    BrokerOptions options;
    options.tls = kind != BrokerKind::Plain && kind != BrokerKind::UpToQoS1;
    if (kind == BrokerKind::UpToQoS1)
        options.config << QStringLiteral("max_qos 1");
    if (kind == BrokerKind::WrongName)
        options.certificate = BrokerOptions::Certificate::WrongName;
    else if (kind == BrokerKind::Expired)
        options.certificate = BrokerOptions::Certificate::Expired;
    else if (kind == BrokerKind::SelfSigned)
        options.certificate = BrokerOptions::Certificate::SelfSigned;
    return MqttBroker::start(options);
}

} // namespace

Q_DECLARE_METATYPE(BrokerKind)

class TestMqttPublish : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void valuesAndErrorsArriveInOrder();
    void lastValueIsRetainedAndStatusFollowsTheRun();
    void brokerAwayLosesNothing();
    void restartSendsAFullQueue();
    void tlsWithTheTestCa();
    void wrongPasswordIsReportedWithoutARetryStorm();
    void oddNamesNeitherStallNorShareATopic_data();
    void oddNamesNeitherStallNorShareATopic();
    void aQueuedRecordTheLibraryRefusesIsDroppedInItsTurn();
    void refusalsOfTheBrokerAreCountedAndTold();
    void aBrokerOfMqtt311IsSpokenTo();
    void systemCasAfterABrokerRestart_data();
    void systemCasAfterABrokerRestart();
    void aPortWithOrWithoutTlsIsNamed_data();
    void aPortWithOrWithoutTlsIsNamed();
    void storedSettingsSayWhyTheyCannotWork_data();
    void storedSettingsSayWhyTheyCannotWork();

private:
    // A Modbus TCP channel "Flow" (group Boiler) on a libmodbus peer, and "Bad"
    // reading an address the peer refuses, both on the registry's one worker.
    void startChannels(uint32_t readIntervalMs, bool withBadChannel = false);
    void stopChannels();
    QString flowLogPath() const;

    // The options store's folder is fixed at its first use: one for the whole run.
    QTemporaryDir configHome;
    std::unique_ptr<QTemporaryDir> work;
    std::unique_ptr<ModbusPeer> peer;
    std::unique_ptr<MqttPublisher> publisher;
    std::unique_ptr<PortRegistry> registry;
    RecordingReport report;
    PortWorker *worker = nullptr;
};

void TestMqttPublish::initTestCase()
{
    QVERIFY(configHome.isValid());
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
}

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
    worker->setCommType(CommType::ModbusTcp);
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
        bad.offset = PeerRegisterMap::TableSize + 100; // past the table: every read refused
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
    // The broker took every value it was sent.
    QVERIFY2(publisher->status().dropped == 0, qPrintable(publisher->status().text()));

    // Repeats do not count: the broker may still be passing on the last values
    // when the resent ones have already made up the number. Two values may share
    // a millisecond (a poll that caught up after a stall): a time is a repeat only
    // beyond the number of times it was logged.
    const QStringList logged = loggedTimes(flowLogPath());
    QHash<QString, int> timesLogged;
    for (const QString &time : logged)
        ++timesLogged[time];
    QStringList firstArrivals;
    QStringList repeats;
    const auto sortArrivals = [&] {
        firstArrivals.clear();
        repeats.clear();
        QHash<QString, int> timesArrived;
        for (const QString &time : payloadTimes(subscriber.liveValues(), FlowTopic)) {
            if (++timesArrived[time] > timesLogged.value(time))
                repeats.append(time);
            else
                firstArrivals.append(time);
        }
        return firstArrivals.size();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(sortArrivals() >= logged.size(),
                              qPrintable(QStringLiteral("%1 of %2 arrived; %3")
                                             .arg(firstArrivals.size())
                                             .arg(logged.size())
                                             .arg(broker->logText().right(3000))),
                              15000);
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
        publisher->takeValue(QStringLiteral("Boiler"), QStringLiteral("Flow"),
                             Sample{start + i / 86400000.0, double(i), QString::number(i)});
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
    QVERIFY(waitForState(*publisher, PublishStatus::State::Refused, 5000));
    QVERIFY2(publisher->status().detail.contains("not signed by the CA file"), qPrintable(publisher->status().text()));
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

void TestMqttPublish::oddNamesNeitherStallNorShareATopic_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<bool>("publishable");

    QTest::newRow("tab in the group") << "Boiler\tHall" << QStringList{"Flow"} << true;
    QTest::newRow("U+FFFF in the group") << QString("Boiler") + QChar(0xFFFF) << QStringList{"Flow"} << true;
    QTest::newRow("line end in the channel") << "Boiler" << QStringList{"Flow\r\n"} << true;
    QTest::newRow("plus and underscore") << "Boiler" << QStringList{"Flow+", "Flow_"} << true;
    QTest::newRow("slash and underscore") << "Boiler" << QStringList{"In/Out", "In_Out"} << true;
    // Two bytes a character: MQTT's 65535 bytes end in the middle of one.
    QTest::newRow("a name longer than a topic may be") << "Boiler" << QStringList{QString(33000, QChar(0xE9))} << false;
}

void TestMqttPublish::oddNamesNeitherStallNorShareATopic()
{
    QFETCH(QString, group);
    QFETCH(QStringList, channels);
    QFETCH(bool, publishable);
    auto broker = MqttBroker::start();
    QVERIFY2(broker->isReady(), qPrintable(broker->errorText()));
    MqttSubscriber subscriber(broker->port(), QStringLiteral("plant/#"));
    QVERIFY(subscriber.connect());
    publisher->apply(brokerSettings(broker->port()));
    QVERIFY(waitForState(*publisher, PublishStatus::State::Connected, 5000));

    constexpr int Values = 20;
    const double start = localNowDays();
    for (int i = 0; i < Values; ++i) {
        const double time = start + i / 86400000.0;
        for (int c = 0; c < channels.size(); ++c)
            publisher->takeValue(group, channels.at(c), Sample{time, qQNaN(), QStringLiteral("%1-%2").arg(c).arg(i)});
        publisher->takeValue(QStringLiteral("Boiler"), QStringLiteral("Flow"), Sample{time, double(i), QString::number(i)});
    }
    QTRY_COMPARE_WITH_TIMEOUT(payloadTexts(subscriber.liveValues(), FlowTopic), numbers(Values), 5000);
    QVERIFY(waitForNothingQueued(*publisher, 5000));
    const PublishStatus status = publisher->status();
    if (!publishable) {
        QCOMPARE(status.dropped, Values);
        QCOMPARE(status.refused, Values);
        QVERIFY2(status.refusal.contains("MQTT allows 65535"), qPrintable(status.text()));
        const std::optional<QString> notice = publisher->takeNotice(group, channels.first());
        QVERIFY(notice);
        QVERIFY2(notice->contains("such values are dropped"), qPrintable(*notice));
        QVERIFY(!publisher->takeNotice(group, channels.first()));
        return;
    }
    QCOMPARE(status.dropped, 0);
    QSet<QByteArray> topics{FlowTopic};
    for (int c = 0; c < channels.size(); ++c) {
        const QByteArray topic = valueTopic(Prefix, group, channels.at(c));
        topics.insert(topic);
        QStringList expected;
        for (int i = 0; i < Values; ++i)
            expected.append(QStringLiteral("%1-%2").arg(c).arg(i));
        QCOMPARE(payloadTexts(subscriber.liveValues(), topic), expected);
    }
    QCOMPARE(topics.size(), channels.size() + 1);
}

void TestMqttPublish::aQueuedRecordTheLibraryRefusesIsDroppedInItsTurn()
{
    // An earlier run left a record whose topic is no UTF-8 ahead of good ones.
    {
        PublishQueue queue(work->filePath("queue"), 1024 * 1024);
        QVERIFY(queue.open());
        QList<PublishRecord> records{{"plant/logger1/Boiler/\xff\xfe", "{}", 1, true}};
        for (int i = 0; i < 5; ++i)
            records.append({FlowTopic, valuePayload(Sample{localNowDays(), double(i), QString::number(i)}), 1, true});
        QVERIFY(queue.append(records));
        queue.close();
    }
    auto broker = MqttBroker::start();
    QVERIFY2(broker->isReady(), qPrintable(broker->errorText()));
    MqttSubscriber subscriber(broker->port(), QStringLiteral("plant/#"));
    QVERIFY(subscriber.connect());
    publisher->apply(brokerSettings(broker->port()));
    QTRY_COMPARE_WITH_TIMEOUT(payloadTexts(subscriber.liveValues(), FlowTopic), numbers(5), 5000);
    QVERIFY(waitForEmptyQueue(*publisher, 5000));
    QCOMPARE(publisher->status().dropped, 1);
    QVERIFY2(publisher->status().refusal.contains("not valid UTF-8"), qPrintable(publisher->status().text()));
}

void TestMqttPublish::refusalsOfTheBrokerAreCountedAndTold()
{
    BrokerOptions options;
    options.acl = QStringList{"topic deny " + QString(FlowTopic), "topic readwrite #"};
    auto broker = MqttBroker::start(options);
    QVERIFY2(broker->isReady(), qPrintable(broker->errorText()));
    MqttSubscriber subscriber(broker->port(), QStringLiteral("plant/#"));
    QVERIFY(subscriber.connect());
    publisher->apply(brokerSettings(broker->port()));
    QVERIFY(waitForState(*publisher, PublishStatus::State::Connected, 5000));
    startChannels(20, true);
    QTRY_VERIFY_WITH_TIMEOUT(publisher->status().refused >= 10, 10000);
    stopChannels();
    QVERIFY(waitForEmptyQueue(*publisher, 5000));

    // Every value of Flow was refused; they are not waiting, they are dropped, and the status says why.
    const int logged = int(loggedTimes(flowLogPath()).size());
    QVERIFY(logged >= 10);
    QTRY_COMPARE_WITH_TIMEOUT(publisher->status().refused, logged, 5000);
    const PublishStatus status = publisher->status();
    QCOMPARE(status.dropped, logged);
    QCOMPARE(status.shortText(), QStringLiteral("MQTT: connected · 0 queued · %1 dropped (%1 refused)").arg(logged));
    QVERIFY2(status.text().contains(QStringLiteral("\nRefused: plant/logger1/Boiler/Flow (Not authorized, code 135)")),
             qPrintable(status.text()));
    QVERIFY(payloadTimes(subscriber.liveValues(), FlowTopic).isEmpty());

    // Flow's error log says it once; the other channel's errors still arrive.
    const QStringList errorLines = logFileLines(work->filePath("Flow_error.txt"));
    QCOMPARE(errorLines.size(), 1);
    QVERIFY2(errorLines.first().endsWith(
                 "Flow : MQTT: \"plant/logger1/Boiler/Flow\" was refused (Not authorized, code 135); such values are dropped."),
             qPrintable(errorLines.first()));
    QVERIFY(!payloadTimes(subscriber.liveValues(), "plant/logger1/Boiler/Bad/error").isEmpty());
}

void TestMqttPublish::aBrokerOfMqtt311IsSpokenTo()
{
    auto broker = MqttBroker::start();
    QVERIFY2(broker->isReady(), qPrintable(broker->errorText()));
    Mqtt311Gate gate(broker->port());
    QVERIFY(gate.isReady());
    MqttSubscriber subscriber(broker->port(), QStringLiteral("plant/#"));
    QVERIFY(subscriber.connect());
    publisher->apply(brokerSettings(gate.port()));
    QVERIFY2(waitForState(*publisher, PublishStatus::State::Connected, 5000), qPrintable(publisher->status().text()));
    QCOMPARE(gate.refusedCount(), 1);
    QCOMPARE(gate.passedCount(), 1);
    const double start = localNowDays();
    for (int i = 0; i < 10; ++i)
        publisher->takeValue(QStringLiteral("Boiler"), QStringLiteral("Flow"),
                             Sample{start + i / 86400000.0, double(i), QString::number(i)});
    QTRY_COMPARE_WITH_TIMEOUT(payloadTexts(subscriber.liveValues(), FlowTopic), numbers(10), 5000);
    QVERIFY(waitForEmptyQueue(*publisher, 5000));
    QVERIFY2(broker->logText().contains(QStringLiteral("as kestrova-test (p2, c1, k30")), "the gate passed an MQTT 3.1.1 client");
}

void TestMqttPublish::systemCasAfterABrokerRestart_data()
{
    QTest::addColumn<bool>("clientCertificate");
    QTest::newRow("server certificate") << false;
    QTest::newRow("client certificate too") << true;
}

void TestMqttPublish::systemCasAfterABrokerRestart()
{
    QFETCH(bool, clientCertificate);
    BrokerOptions options;
    options.tls = true;
    options.clientCertificates = clientCertificate;
    auto broker = MqttBroker::start(options);
    QVERIFY2(broker->isReady(), qPrintable(broker->errorText()));
    // The test CA stands in for the system's store, as OpenSSL finds it.
    QTemporaryDir emptyFolder;
    qputenv("SSL_CERT_FILE", QFile::encodeName(broker->caFile()));
    qputenv("SSL_CERT_DIR", QFile::encodeName(emptyFolder.path()));
    const auto restoreStore = qScopeGuard([] {
        qunsetenv("SSL_CERT_FILE");
        qunsetenv("SSL_CERT_DIR");
    });
    MqttSubscriber subscriber(broker->port(), QStringLiteral("plant/#"));
    subscriber.useTls(broker->caFile(), broker->clientCertificateFile(), broker->clientKeyFile());
    QVERIFY(subscriber.connect());

    PublishSettings settings = brokerSettings(broker->port());
    settings.tls = true;
    if (clientCertificate) {
        settings.certFile = broker->clientCertificateFile();
        settings.keyFile = broker->clientKeyFile();
    }
    publisher->apply(settings);
    QVERIFY2(waitForState(*publisher, PublishStatus::State::Connected, 5000), qPrintable(publisher->status().text()));
    const double start = localNowDays();
    for (int i = 0; i < 10; ++i)
        publisher->takeValue(QStringLiteral("Boiler"), QStringLiteral("Flow"),
                             Sample{start + i / 86400000.0, double(i), QString::number(i)});
    QTRY_COMPARE_WITH_TIMEOUT(payloadTexts(subscriber.liveValues(), FlowTopic), numbers(10), 5000);

    QVERIFY2(broker->restart(), qPrintable(broker->errorText()));
    QVERIFY2(waitForState(*publisher, PublishStatus::State::Connected, 15000), qPrintable(publisher->status().text()));
    for (int i = 10; i < 20; ++i)
        publisher->takeValue(QStringLiteral("Boiler"), QStringLiteral("Flow"),
                             Sample{start + i / 86400000.0, double(i), QString::number(i)});
    QVERIFY2(waitForEmptyQueue(*publisher, 10000), qPrintable(publisher->status().text()));
    QTRY_VERIFY_WITH_TIMEOUT(payloadTexts(subscriber.liveValues(), FlowTopic).endsWith(QString::number(19)), 10000);
}

void TestMqttPublish::aPortWithOrWithoutTlsIsNamed_data()
{
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("detail");
    QTest::newRow("plain to a TLS port") << false
                                         << "the broker closed the connection before answering: does port %1 want TLS?";
    QTest::newRow("TLS to a plain port") << true << "TLS: the broker gave no TLS answer: does port %1 speak TLS?";
}

void TestMqttPublish::aPortWithOrWithoutTlsIsNamed()
{
    QFETCH(bool, tls);
    QFETCH(QString, detail);
    auto tlsBroker = startBroker(BrokerKind::Tls);
    QVERIFY2(tlsBroker->isReady(), qPrintable(tlsBroker->errorText()));
    auto plainBroker = startBroker(BrokerKind::Plain);
    QVERIFY2(plainBroker->isReady(), qPrintable(plainBroker->errorText()));
    const int port = tls ? plainBroker->port() : tlsBroker->port();
    PublishSettings settings = brokerSettings(port);
    settings.tls = tls;
    settings.caFile = tls ? tlsBroker->caFile() : QString();
    publisher->apply(settings);
    QVERIFY(waitForState(*publisher, PublishStatus::State::Waiting, 5000));
    QCOMPARE(publisher->status().detail, detail.arg(port));
}

void TestMqttPublish::storedSettingsSayWhyTheyCannotWork_data()
{
    QTest::addColumn<BrokerKind>("broker");
    // What a script wrote below [Publish], beside Enabled, Host, Port, ClientId and TopicPrefix.
    // {ca}, {foreign}, {cert}, {key}, {lockedkey}, {otherkey} and {junk} stand for files of the test.
    QTest::addColumn<QString>("options");
    QTest::addColumn<bool>("connects");
    QTest::addColumn<QString>("detail");

    QTest::newRow("Tls=true is TLS") << BrokerKind::Tls << "Tls=true;CaFile={ca}" << true << "";
    QTest::newRow("Tls=on is TLS") << BrokerKind::Tls << "Tls=on;CaFile={ca}" << true << "";
    QTest::newRow("QoS 2") << BrokerKind::Plain << "QoS=2" << true << "";
    QTest::newRow("Tls=maybe") << BrokerKind::Tls << "Tls=maybe;CaFile={ca}" << false
                               << "Publish/Tls=\"maybe\" cannot be used: 1 or 0 (true or false) is expected.";
    QTest::newRow("Port=0") << BrokerKind::Plain << "Port=0" << false
                            << "Publish/Port=\"0\" cannot be used: a number from 1 to 65535 is expected.";
    QTest::newRow("Port=70000") << BrokerKind::Plain << "Port=70000" << false
                                << "Publish/Port=\"70000\" cannot be used: a number from 1 to 65535 is expected.";
    QTest::newRow("QoS 3") << BrokerKind::Plain << "QoS=3" << false
                           << "Publish/QoS=\"3\" cannot be used: a number from 0 to 2 is expected.";
    QTest::newRow("QoS 2 to a broker of QoS 1") << BrokerKind::UpToQoS1 << "QoS=2" << false
                                                << "the broker does not take QoS 2";
    QTest::newRow("empty host") << BrokerKind::Plain << "Host=" << false
                                << "No broker is set: enter the host name or address of the MQTT broker.";
    QTest::newRow("a CA file that is no certificate") << BrokerKind::Tls << "Tls=1;CaFile={junk}" << false
                                                      << "The CA file \"{junk}\" holds no certificate (PEM).";
    QTest::newRow("a key file that is no key") << BrokerKind::Tls << "Tls=1;CaFile={ca};CertFile={cert};KeyFile={junk}"
                                               << false << "The key file \"{junk}\" holds no private key (PEM).";
    QTest::newRow("a key of another certificate")
        << BrokerKind::Tls << "Tls=1;CaFile={ca};CertFile={cert};KeyFile={otherkey}" << false
        << "The key file \"{otherkey}\" is not the key of the certificate \"{cert}\".";
    QTest::newRow("a key behind a pass phrase")
        << BrokerKind::Tls << "Tls=1;CaFile={ca};CertFile={cert};KeyFile={lockedkey}" << false
        << "The key file \"{lockedkey}\" is protected by a pass phrase, which Kestrova cannot enter: use a key without one.";
    QTest::newRow("a certificate for another name")
        << BrokerKind::WrongName << "Tls=1;CaFile={ca}" << false
        << "TLS: the broker's certificate is not made out for 127.0.0.1";
    QTest::newRow("an expired certificate") << BrokerKind::Expired << "Tls=1;CaFile={ca}" << false
                                            << "TLS: the broker's certificate has expired (valid from ";
    QTest::newRow("a self-signed certificate")
        << BrokerKind::SelfSigned << "Tls=1;CaFile={ca}" << false
        << "TLS: the broker's certificate is self-signed, not signed by the CA file \"{ca}\"";
    QTest::newRow("a CA that did not sign") << BrokerKind::Tls << "Tls=1;CaFile={foreign}" << false
                                            << "TLS: the broker's certificate is not signed by the CA file \"{foreign}\"";
}

void TestMqttPublish::storedSettingsSayWhyTheyCannotWork()
{
    QFETCH(BrokerKind, broker);
    QFETCH(QString, options);
    QFETCH(bool, connects);
    QFETCH(QString, detail);
    auto peer = startBroker(broker);
    QVERIFY2(peer->isReady(), qPrintable(peer->errorText()));
    QFile junk(work->filePath("junk.pem"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("-----BEGIN NOTHING-----\nnot a certificate\n");
    junk.close();
    const auto withFiles = [&](QString text) {
        return text.replace("{ca}", peer->caFile())
            .replace("{foreign}", peer->foreignCaFile())
            .replace("{cert}", peer->clientCertificateFile())
            .replace("{key}", peer->clientKeyFile())
            .replace("{lockedkey}", peer->lockedClientKeyFile())
            .replace("{otherkey}", peer->foreignKeyFile())
            .replace("{junk}", junk.fileName());
    };
    {
        QSettings store("Orvi", "Kestrova");
        store.clear();
        store.beginGroup("Publish");
        const QStringList base = {"Enabled=1", "Host=127.0.0.1", QStringLiteral("Port=%1").arg(peer->port()),
                                  "ClientId=kestrova-test", "TopicPrefix=" + Prefix};
        for (const QString &pair : base + withFiles(options).split(';'))
            store.setValue(pair.section('=', 0, 0), pair.section('=', 1));
    }
    MqttSubscriber subscriber(peer->port(), QStringLiteral("plant/#"));
    if (broker == BrokerKind::Tls)
        subscriber.useTls(peer->caFile());
    if (connects)
        QVERIFY(subscriber.connect());

    publisher->apply(readPublishSettings());
    publisher->takeValue(QStringLiteral("Boiler"), QStringLiteral("Flow"), Sample{localNowDays(), 23.5, QStringLiteral("23.5")});
    if (connects) {
        QVERIFY2(waitForState(*publisher, PublishStatus::State::Connected, 5000), qPrintable(publisher->status().text()));
        QTRY_COMPARE_WITH_TIMEOUT(payloadTexts(subscriber.liveValues(), FlowTopic), QStringList{"23.5"}, 5000);
        if (options.contains("QoS=2"))
            QTRY_VERIFY_WITH_TIMEOUT(peer->logText().contains("(d0, q2, r1"), 5000);
        return;
    }
    QVERIFY(waitForState(*publisher, PublishStatus::State::Refused, 5000));
    QTest::qWait(1000);
    const PublishStatus status = publisher->status();
    QCOMPARE(status.state, PublishStatus::State::Refused);
    QVERIFY2(status.detail.startsWith(withFiles(detail)), qPrintable(status.text()));
    // Nothing lost: the value waits for settings that work.
    QCOMPARE(status.queued, 1);
    if (status.detail.startsWith("TLS: ") || status.detail.startsWith("the broker ")) {
        // The broker's certificate or limits may be mended on the broker: tried again, but only after the longest pause.
        QVERIFY2(status.retrySeconds >= 20, qPrintable(status.text()));
    } else {
        // Settings that can never work are not tried at all.
        QCOMPARE(status.retrySeconds, 0);
        QCOMPARE(peer->connectionCount(), 0);
    }
}

QTEST_GUILESS_MAIN(TestMqttPublish)
#include "tst_mqttpublish.moc"
