#include "acquisition/publish/MqttPublisher.h"

#include "acquisition/publish/BrokerReplies.h"
#include "acquisition/publish/PublishMessage.h"
#include "acquisition/publish/PublishTopic.h"
#include "config/datalog/DataLogFormat.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace {

using namespace std::chrono;

// Messages handed to the library at a time, and of them sent before a confirmation.
constexpr int SendWindow = 1000;
constexpr int MaxInFlight = 100;
constexpr int KeepAliveSeconds = 30;
constexpr int LoopWaitMs = 5;
constexpr auto StatusReportEvery = milliseconds(250);
constexpr auto StateSaveEvery = milliseconds(500);
// Of the time granted at the end, what is kept back for saying "offline".
constexpr auto OfflineShare = milliseconds(500);
const QByteArray Online = QByteArrayLiteral("online");
const QByteArray Offline = QByteArrayLiteral("offline");

void initLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

// A topic as the status and the error log show it: long ones cut short.
QString shownTopic(const QByteArray &topic)
{
    constexpr int MaxShown = 160;
    const QString text = QString::fromUtf8(topic);
    return text.size() > MaxShown ? text.left(MaxShown) + QStringLiteral("…") : text;
}

int secondsUntil(steady_clock::time_point when)
{
    const auto left = duration_cast<milliseconds>(when - steady_clock::now()).count();
    return left <= 0 ? 0 : int((left + 999) / 1000);
}

} // namespace

MqttPublisher::MqttPublisher(QString queueFolder, QObject *parent)
    : QThread(parent), queue(std::move(queueFolder), int64_t(PublishSettings::DefaultQueueLimitMB) * 1024 * 1024)
{
    qRegisterMetaType<PublishStatus>();
}

MqttPublisher::~MqttPublisher()
{
    finish(0);
}

// ---- from the other threads -----------------------------------------------------

void MqttPublisher::takeValue(const QString &groupName, const QString &channelName, const Sample &sample)
{
    if (accepting.load(std::memory_order_acquire))
        hand(Handed{false, groupName, channelName, sample});
}

void MqttPublisher::takeError(const QString &groupName, const QString &channelName, double errorTime,
                              const QString &message)
{
    if (accepting.load(std::memory_order_acquire))
        hand(Handed{true, groupName, channelName, Sample{errorTime, 0, message}});
}

std::optional<QString> MqttPublisher::takeNotice(const QString &groupName, const QString &channelName)
{
    if (!notices.anyWaiting())
        return std::nullopt;
    QString prefix;
    {
        QMutexLocker lock(&sharedLock);
        prefix = noticePrefix;
    }
    return notices.take(valueTopic(prefix, groupName, channelName));
}

void MqttPublisher::hand(Handed &&item)
{
    QMutexLocker lock(&sharedLock);
    if (handed.size() >= size_t(MaxWaitingValues)) {
        handed.pop_front();
        ++droppedWaiting;
    }
    handed.push_back(std::move(item));
}

void MqttPublisher::apply(const PublishSettings &newSettings)
{
    {
        QMutexLocker lock(&sharedLock);
        if (finishRequested)
            return;
        pendingSettings = newSettings;
        accepting.store(newSettings.enabled, std::memory_order_release);
        sharedChanged.wakeAll();
    }
    // Settings that could not be read are said even while publishing is off.
    if (!isRunning() && (newSettings.enabled || !newSettings.unreadable.isEmpty()))
        start();
}

void MqttPublisher::finish(int timeoutMs)
{
    {
        QMutexLocker lock(&sharedLock);
        accepting.store(false);
        if (!finishRequested) {
            finishRequested = true;
            finishMs = std::max(0, timeoutMs);
        }
        sharedChanged.wakeAll();
    }
    wait();
}

PublishStatus MqttPublisher::status() const
{
    QMutexLocker lock(&sharedLock);
    PublishStatus current = m_status;
    current.queued = queuedNow + moving + int64_t(handed.size());
    current.dropped = droppedNow + droppedWaiting;
    current.refused = refusedNow;
    return current;
}

// ---- the publisher thread -------------------------------------------------------

void MqttPublisher::run()
{
    initLibrary();
    queueOpen = queue.open();
    if (!queueOpen)
        setState(PublishStatus::State::Refused, queue.errorText());

    std::deque<Handed> items;
    std::optional<PublishSettings> newSettings;
    while (!takeShared(items, newSettings)) {
        if (newSettings)
            reconfigure(*newSettings);
        moveHandedIntoQueue(items);

        if (settings.enabled && client && !isConnected && !isConnecting && Clock::now() >= nextTry)
            startConnect();
        if (isConnected || isConnecting) {
            fillWindow();
            serviceConnection(LoopWaitMs);
        } else {
            // Nothing to talk to: wake for new values now and then, and for the next try.
            QMutexLocker lock(&sharedLock);
            auto pause = milliseconds(100);
            if (settings.enabled && client)
                pause = std::clamp(duration_cast<milliseconds>(nextTry - Clock::now()), milliseconds(1), pause);
            if (!finishRequested && !pendingSettings)
                sharedChanged.wait(&sharedLock, QDeadlineTimer(pause.count()));
        }
        if (Clock::now() - lastStateSave >= StateSaveEvery) {
            queue.saveState();
            lastStateSave = Clock::now();
        }
        shareCounts();
        reportStatus();
    }

    // The end of the run.
    moveHandedIntoQueue(items);
    const Clock::time_point deadline = Clock::now() + milliseconds(finishMs);
    if (settings.enabled && client && finishMs > 0) {
        if (!isConnected && !isConnecting)
            startConnect();
        sendUntil(deadline - OfflineShare);
        sayOfflineAndDisconnect(deadline);
    }
    destroyClient();
    queue.close();
    shareCounts();
    setState(PublishStatus::State::Off);
    reportStatus(true);
}

// The queue's figures for status(), which other threads call at any time.
void MqttPublisher::shareCounts()
{
    QMutexLocker lock(&sharedLock);
    queuedNow = queue.count();
    droppedNow = queue.droppedCount();
    refusedNow = refusedCount;
    moving = 0;
}

// Takes what the other threads left; true when the run is to end.
bool MqttPublisher::takeShared(std::deque<Handed> &items, std::optional<PublishSettings> &newSettings)
{
    QMutexLocker lock(&sharedLock);
    items.swap(handed);
    moving = int64_t(items.size());
    newSettings.swap(pendingSettings);
    pendingSettings.reset();
    return finishRequested;
}

void MqttPublisher::moveHandedIntoQueue(std::deque<Handed> &items)
{
    if (items.empty())
        return;
    if (!settings.enabled || !queueOpen) {
        items.clear();
        return;
    }
    QList<PublishRecord> records;
    records.reserve(qsizetype(items.size()));
    for (const Handed &item : items) {
        if (std::optional<PublishRecord> record = recordOf(item))
            records.append(std::move(*record));
    }
    items.clear();
    if (!queue.append(records))
        setState(state, queue.errorText());
}

// The record of a value or error; none for a topic longer than MQTT allows,
// which no broker would take (counted as dropped and told).
std::optional<PublishRecord> MqttPublisher::recordOf(const Handed &item)
{
    const auto qos = uint8_t(settings.qos);
    PublishRecord record;
    if (item.isError) {
        // The status bar's form names the channel first; the topic already does.
        const QString lead = item.channelName + QStringLiteral(" : ");
        const QString &text = item.sample.text;
        const QString message = text.startsWith(lead) ? text.mid(lead.size()) : text;
        record = {errorTopic(settings.topicPrefix, item.groupName, item.channelName),
                  errorPayload(item.sample.time, message), qos, false};
    } else {
        record = {valueTopic(settings.topicPrefix, item.groupName, item.channelName), valuePayload(item.sample), qos,
                  true};
    }
    if (record.topic.size() <= MaxTopicBytes)
        return record;
    queue.countDropped(1);
    ++refusedCount;
    noteRefusal(record.topic,
                QStringLiteral("the topic is %1 bytes long, MQTT allows %2").arg(record.topic.size()).arg(MaxTopicBytes));
    return std::nullopt;
}

void MqttPublisher::reconfigure(const PublishSettings &newSettings)
{
    if (newSettings == settings && (client || !newSettings.enabled))
        return;
    if (client) {
        sayOfflineAndDisconnect(Clock::now() + OfflineShare);
        destroyClient();
    }
    settings = newSettings;
    queue.setLimitBytes(settings.queueLimitBytes());
    failedTries = 0;
    nextTry = Clock::now();
    speaksMqtt5 = true;
    notices.clear();
    {
        QMutexLocker lock(&sharedLock);
        noticePrefix = settings.topicPrefix;
    }
    if (!settings.enabled && settings.unreadable.isEmpty()) {
        setState(PublishStatus::State::Off);
        return;
    }
    // Settings that can never work are not tried until they change; values wait in the queue.
    QString problem = publishSettingsProblem(settings);
    if (problem.isEmpty())
        problem = tlsFilesProblem(settings);
    if (!problem.isEmpty()) {
        setState(PublishStatus::State::Refused, problem);
        return;
    }
    if (createClient())
        setState(PublishStatus::State::Connecting);
}

bool MqttPublisher::createClient()
{
    const QByteArray clientId = settings.clientId.toUtf8();
    client = mosquitto_new(clientId.isEmpty() ? nullptr : clientId.constData(), true, this);
    if (!client) {
        setState(PublishStatus::State::Refused, QStringLiteral("the MQTT client cannot be made"));
        return false;
    }
    // MQTT 5 first: its broker says which messages it refuses. connected() falls back to 3.1.1.
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_int_option(client, MOSQ_OPT_SEND_MAXIMUM, MaxInFlight);
    mosquitto_connect_v5_callback_set(client, &MqttPublisher::onConnect);
    mosquitto_disconnect_v5_callback_set(client, &MqttPublisher::onDisconnect);
    mosquitto_publish_v5_callback_set(client, &MqttPublisher::onPublish);
    mosquitto_log_callback_set(client, &MqttPublisher::onLog);

    const QByteArray willTopic = statusTopic(settings.topicPrefix);
    mosquitto_will_set(client, willTopic.constData(), int(Offline.size()), Offline.constData(), 1, true);

    QString problem;
    if (!settings.user.isEmpty()) {
        const QByteArray user = settings.user.toUtf8();
        const QByteArray password = settings.password.toUtf8();
        if (mosquitto_username_pw_set(client, user.constData(), password.isEmpty() ? nullptr : password.constData())
            != MOSQ_ERR_SUCCESS)
            problem = QStringLiteral("the user name cannot be used");
    }
    if (problem.isEmpty() && settings.tls)
        problem = tls.apply(client, settings);
    if (!problem.isEmpty()) {
        destroyClient();
        setState(PublishStatus::State::Refused, problem);
        return false;
    }
    return true;
}

void MqttPublisher::destroyClient()
{
    if (client)
        mosquitto_destroy(client);
    client = nullptr;
    connectCalled = false;
    isConnected = false;
    isConnecting = false;
    // What the library held unconfirmed goes out again from the queue.
    inFlight.clear();
    queue.rewind();
    statusMid = -1;
}

void MqttPublisher::startConnect()
{
    libraryErrors.clear();
    tls.forget();
    errno = 0;
    connectStarted = Clock::now();
    const QByteArray host = settings.host.toUtf8();
    // The first try gives the library the address; later ones repeat it.
    const int rc = connectCalled ? mosquitto_reconnect_async(client)
                                 : mosquitto_connect_async(client, host.constData(), settings.port, KeepAliveSeconds);
    connectCalled = connectCalled || rc != MOSQ_ERR_INVAL;
    if (rc != MOSQ_ERR_SUCCESS) {
        connectionFailed(failureText(rc), rc == MOSQ_ERR_INVAL || certificateRefused());
        return;
    }
    isConnecting = true;
    setState(PublishStatus::State::Connecting);
}

void MqttPublisher::serviceConnection(int timeoutMs)
{
    if (!client)
        return;
    errno = 0;
    const int rc = mosquitto_loop(client, timeoutMs, 1);
    if (rc == MOSQ_ERR_SUCCESS) {
        if (isConnecting && Clock::now() - connectStarted > ConnectTimeout) {
            mosquitto_disconnect(client);
            connectionFailed(QStringLiteral("no answer from %1:%2").arg(settings.host).arg(settings.port), false);
        }
        return;
    }
    if (!isConnected && !isConnecting)
        return; // the refusal was handled by connected()
    connectionFailed(failureText(rc), certificateRefused());
}

// A certificate that was refused stays refused until someone changes it: no quick retries.
bool MqttPublisher::certificateRefused() const
{
    return settings.tls && !tls.refusal(false).isEmpty();
}

// What went wrong, from the library's code and its error messages.
QString MqttPublisher::failureText(int rc) const
{
    if (settings.tls) {
        const bool nameRefused = !libraryErrors.filter(QStringLiteral("host name verification failed")).isEmpty();
        if (const QString refusal = tls.refusal(nameRefused); !refusal.isEmpty())
            return QStringLiteral("TLS: ") + refusal;
    }
    // TLS towards a port without it, and the other way round, each has a sign of its own.
    // (A broker without TLS answers a TLS greeting in plain text, or hangs up.)
    const bool noTlsAnswer = !libraryErrors.filter(QStringLiteral("wrong version number")).isEmpty()
        || !libraryErrors.filter(QStringLiteral("unexpected eof while reading")).isEmpty();
    if (settings.tls && noTlsAnswer)
        return QStringLiteral("TLS: the broker gave no TLS answer: does port %1 speak TLS?").arg(settings.port);
    if (!settings.tls && isConnecting && (rc == MOSQ_ERR_CONN_LOST || rc == MOSQ_ERR_PROTOCOL))
        return QStringLiteral("the broker closed the connection before answering: does port %1 want TLS?")
            .arg(settings.port);
    if (rc == MOSQ_ERR_TLS && !libraryErrors.isEmpty())
        return QStringLiteral("TLS: ") + libraryErrors.last();
    if (rc == MOSQ_ERR_EAI)
        return QStringLiteral("the broker's host name \"%1\" cannot be found").arg(settings.host);
    if (rc == MOSQ_ERR_ERRNO && errno != 0)
        return QString::fromLocal8Bit(strerror(errno));
    return QString::fromUtf8(mosquitto_strerror(rc));
}

void MqttPublisher::connectionFailed(const QString &why, bool refused)
{
    isConnected = false;
    isConnecting = false;
    ++failedTries;
    auto pause = LongestRetryPause;
    if (!refused) {
        const int doublings = std::min(failedTries - 1, 16);
        pause = std::min(LongestRetryPause, FirstRetryPause * (1 << doublings));
        // A little spread, so that a fleet of loggers does not come back in one beat.
        pause += milliseconds(QRandomGenerator::global()->bounded(int(pause.count() / 10) + 1));
    }
    nextTry = Clock::now() + pause;
    setState(refused ? PublishStatus::State::Refused : PublishStatus::State::Waiting, why);
    // Unconfirmed QoS 0 messages are gone with the connection: they go out again.
    if (settings.qos == 0) {
        inFlight.clear();
        queue.rewind();
    }
}

void MqttPublisher::fillWindow()
{
    while (isConnected && int(inFlight.size()) < SendWindow && publishNext()) {
    }
}

// Hands the next record to the library; false when there is none or it has to wait.
bool MqttPublisher::publishNext()
{
    PublishRecord record;
    PublishQueue::Position end;
    if (!queue.takeNext(record, end))
        return false;
    int mid = 0;
    const int rc = mosquitto_publish(client, &mid, record.topic.constData(), int(record.payload.size()),
                                     record.payload.constData(), record.qos, record.retain);
    if (rc == MOSQ_ERR_SUCCESS) {
        inFlight.push_back(InFlight{mid, end, false, record.topic, {}});
        return true;
    }
    // A message the library will never send is dropped in its turn; it must not hold up those behind it.
    if (const QString why = messageRefusalText(rc); !why.isEmpty()) {
        inFlight.push_back(InFlight{0, end, true, record.topic, why});
        settleInFlight();
        return true;
    }
    queue.untake();
    if (rc == MOSQ_ERR_QOS_NOT_SUPPORTED || rc == MOSQ_ERR_RETAIN_NOT_SUPPORTED) {
        // The broker announced limits that these settings exceed: waiting cannot mend that.
        mosquitto_disconnect(client);
        connectionFailed(rc == MOSQ_ERR_QOS_NOT_SUPPORTED
                             ? QStringLiteral("the broker does not take QoS %1").arg(settings.qos)
                             : QStringLiteral("the broker does not keep retained messages"),
                         true);
    }
    return false;
}

// Confirms the records in flight, in order, up to the first one still unanswered.
void MqttPublisher::settleInFlight()
{
    PublishQueue::Position confirmedEnd;
    bool any = false;
    while (!inFlight.empty() && inFlight.front().done) {
        const InFlight &front = inFlight.front();
        if (!front.refusedWhy.isEmpty()) {
            queue.countDropped(1);
            ++refusedCount;
            noteRefusal(front.topic, front.refusedWhy);
        }
        confirmedEnd = front.end;
        inFlight.pop_front();
        any = true;
    }
    if (any)
        queue.confirm(confirmedEnd);
}

// Keeps the last refusal for the status, and tells each channel's first one to its error log.
void MqttPublisher::noteRefusal(const QByteArray &topic, const QString &why)
{
    lastRefusal = QStringLiteral("%1 (%2)").arg(shownTopic(topic), why);
    const QByteArray channelTopic = channelTopicOf(topic);
    if (!channelTopic.isEmpty()
        && notices.add(channelTopic, QStringLiteral("MQTT: \"%1\" was refused (%2); such values are dropped.")
                                         .arg(shownTopic(topic), why)))
        reportStatus(true);
}

// The value topic of the channel a value or error topic belongs to; empty for others (the status topic).
QByteArray MqttPublisher::channelTopicOf(const QByteArray &topic) const
{
    const QByteArray prefix = topicPrefix(settings.topicPrefix).toUtf8();
    if (!topic.startsWith(prefix + '/'))
        return {};
    const qsizetype levelsBelow = topic.mid(prefix.size() + 1).count('/') + 1;
    if (levelsBelow == 2)
        return topic;
    if (levelsBelow == 3 && topic.endsWith("/error"))
        return topic.chopped(6);
    return {};
}

void MqttPublisher::publishStatusTopic(const QByteArray &text)
{
    const QByteArray topic = statusTopic(settings.topicPrefix);
    statusConfirmed = false;
    if (mosquitto_publish(client, &statusMid, topic.constData(), int(text.size()), text.constData(), 1, true)
        != MOSQ_ERR_SUCCESS)
        statusMid = -1;
}

// Sends from the queue until it is empty, the connection is gone or the deadline passed.
void MqttPublisher::sendUntil(Clock::time_point deadline)
{
    while (client && (isConnected || isConnecting) && Clock::now() < deadline) {
        fillWindow();
        if (isConnected && inFlight.empty() && queue.untakenCount() == 0)
            return;
        serviceConnection(LoopWaitMs);
        reportStatus();
    }
}

void MqttPublisher::sayOfflineAndDisconnect(Clock::time_point deadline)
{
    if (!client || !isConnected)
        return;
    publishStatusTopic(Offline);
    while (isConnected && statusMid >= 0 && !statusConfirmed && Clock::now() < deadline)
        serviceConnection(LoopWaitMs);
    mosquitto_disconnect(client);
    // Lets the library write the DISCONNECT out.
    for (int i = 0; i < 5 && mosquitto_want_write(client); ++i)
        mosquitto_loop(client, LoopWaitMs, 1);
    isConnected = false;
}

// ---- library callbacks (inside mosquitto_loop, on the publisher thread) ----------

void MqttPublisher::onConnect(mosquitto *, void *self, int rc, int, const mosquitto_property *)
{
    static_cast<MqttPublisher *>(self)->connected(rc);
}

void MqttPublisher::onDisconnect(mosquitto *, void *self, int rc, const mosquitto_property *)
{
    static_cast<MqttPublisher *>(self)->disconnected(rc);
}

void MqttPublisher::onPublish(mosquitto *, void *self, int mid, int reasonCode, const mosquitto_property *)
{
    static_cast<MqttPublisher *>(self)->published(mid, reasonCode);
}

void MqttPublisher::onLog(mosquitto *, void *self, int level, const char *text)
{
    if (level == MOSQ_LOG_ERR && text)
        static_cast<MqttPublisher *>(self)->libraryErrors.append(QString::fromUtf8(text));
}

void MqttPublisher::connected(int rc)
{
    isConnecting = false;
    if (rc != 0 && speaksMqtt5 && isOlderProtocolBroker(rc)) {
        // A broker of MQTT 3.1.1: it is spoken from now on, at once.
        speaksMqtt5 = false;
        mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        nextTry = Clock::now();
        return;
    }
    if (rc != 0) {
        connectionFailed(connectRefusalText(rc, speaksMqtt5), isLastingConnectRefusal(rc, speaksMqtt5));
        return;
    }
    isConnected = true;
    failedTries = 0;
    setState(PublishStatus::State::Connected);
    publishStatusTopic(Online);
}

void MqttPublisher::disconnected(int rc)
{
    if (!isConnected)
        return;
    // rc 0: our own disconnect. An MQTT 5 broker may say why it ends the connection.
    if (rc != 0)
        connectionFailed(speaksMqtt5 && rc >= MQTT_RC_UNSPECIFIED
                             ? QStringLiteral("the broker ended the connection: %1").arg(publishRefusalText(rc))
                             : QStringLiteral("connection lost"),
                         false);
    isConnected = false;
}

void MqttPublisher::published(int mid, int reasonCode)
{
    const QString refusedWhy = isPublishRefusal(reasonCode) ? publishRefusalText(reasonCode) : QString();
    if (mid == statusMid) {
        statusConfirmed = true;
        if (!refusedWhy.isEmpty())
            noteRefusal(statusTopic(settings.topicPrefix), refusedWhy);
        return;
    }
    for (InFlight &entry : inFlight) {
        if (entry.mid == mid) {
            entry.done = true;
            entry.refusedWhy = refusedWhy;
            break;
        }
    }
    settleInFlight();
}

// ---- status ---------------------------------------------------------------------

void MqttPublisher::setState(PublishStatus::State newState, const QString &detail)
{
    const bool changed = newState != state || detail != stateDetail;
    state = newState;
    stateDetail = detail;
    if (changed)
        reportStatus(true);
}

void MqttPublisher::reportStatus(bool force)
{
    const Clock::time_point now = Clock::now();
    if (!force && now - lastStatusReport < StatusReportEvery)
        return;
    lastStatusReport = now;
    PublishStatus current;
    current.state = state;
    current.detail = stateDetail;
    if (state == PublishStatus::State::Waiting || state == PublishStatus::State::Refused)
        current.retrySeconds = client ? secondsUntil(nextTry) : 0;
    current.refused = refusedCount;
    current.refusal = lastRefusal;
    if (state != PublishStatus::State::Off) {
        current.cautions = settings.cautions;
        if (!settings.tls && !settings.password.isEmpty())
            current.cautions.append(QStringLiteral("The password goes to the broker unencrypted: turn TLS on."));
    }
    {
        QMutexLocker lock(&sharedLock);
        current.queued = queue.count() + int64_t(handed.size());
        current.dropped = queue.droppedCount() + droppedWaiting;
        queuedNow = queue.count();
        droppedNow = queue.droppedCount();
        refusedNow = refusedCount;
        if (current == m_status)
            return;
        m_status = current;
    }
    emit statusChanged(current);
}
