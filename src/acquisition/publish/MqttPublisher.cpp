#include "acquisition/publish/MqttPublisher.h"

#include "acquisition/publish/PublishMessage.h"
#include "config/datalog/DataLogFormat.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRandomGenerator>

#include <mosquitto.h>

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

QString refusalText(int rc)
{
    switch (rc) {
    case 1:
        return QStringLiteral("the broker does not speak MQTT 3.1.1");
    case 2:
        return QStringLiteral("the broker refused the client id");
    case 3:
        return QStringLiteral("the broker is unavailable");
    case 4:
    case 5:
        return QStringLiteral("wrong user name or password");
    default:
        return QStringLiteral("the broker refused the connection (code %1)").arg(rc);
    }
}

// A refusal that another try cannot mend before the operator changes something.
bool isLastingRefusal(int rc)
{
    return rc == 2 || rc == 4 || rc == 5;
}

int secondsUntil(steady_clock::time_point when)
{
    const auto left = duration_cast<milliseconds>(when - steady_clock::now()).count();
    return left <= 0 ? 0 : int((left + 999) / 1000);
}

} // namespace

MqttPublisher::MqttPublisher(QString queueFolder, QObject *parent)
    : QThread(parent), decimalSeparator(systemDecimalPoint().isEmpty() ? QLatin1Char('.') : systemDecimalPoint().at(0)),
      queue(std::move(queueFolder), int64_t(PublishSettings::DefaultQueueLimitMB) * 1024 * 1024)
{
    qRegisterMetaType<PublishStatus>();
}

MqttPublisher::~MqttPublisher()
{
    finish(0);
}

// ---- from the other threads -----------------------------------------------------

void MqttPublisher::takeValue(const QString &groupName, const QString &channelName, double sampleTime,
                              const QString &valueText)
{
    if (accepting.load(std::memory_order_acquire))
        hand(Handed{false, groupName, channelName, sampleTime, valueText});
}

void MqttPublisher::takeError(const QString &groupName, const QString &channelName, double errorTime,
                              const QString &message)
{
    if (accepting.load(std::memory_order_acquire))
        hand(Handed{true, groupName, channelName, errorTime, message});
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
    if (!isRunning() && newSettings.enabled)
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
    const auto qos = uint8_t(settings.qos);
    for (const Handed &item : items) {
        if (item.isError) {
            // The status bar's form names the channel first; the topic already does.
            const QString lead = item.channelName + QStringLiteral(" : ");
            const QString message = item.text.startsWith(lead) ? item.text.mid(lead.size()) : item.text;
            records.append({errorTopic(settings.topicPrefix, item.groupName, item.channelName),
                            errorPayload(item.time, message), qos, false});
        }
        else {
            records.append({valueTopic(settings.topicPrefix, item.groupName, item.channelName),
                            valuePayload(item.time, item.text, decimalSeparator), qos, true});
        }
    }
    items.clear();
    if (!queue.append(records))
        setState(state, queue.errorText());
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
    if (!settings.enabled) {
        setState(PublishStatus::State::Off);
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
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_max_inflight_messages_set(client, MaxInFlight);
    mosquitto_connect_callback_set(client, &MqttPublisher::onConnect);
    mosquitto_disconnect_callback_set(client, &MqttPublisher::onDisconnect);
    mosquitto_publish_callback_set(client, &MqttPublisher::onPublish);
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
    if (problem.isEmpty() && settings.tls) {
        const auto unreadable = [](const QString &path) { return !path.isEmpty() && !QFileInfo(path).isReadable(); };
        if (unreadable(settings.caFile))
            problem = QStringLiteral("the CA file \"%1\" cannot be read").arg(settings.caFile);
        else if (unreadable(settings.certFile))
            problem = QStringLiteral("the certificate file \"%1\" cannot be read").arg(settings.certFile);
        else if (unreadable(settings.keyFile))
            problem = QStringLiteral("the key file \"%1\" cannot be read").arg(settings.keyFile);
        else if (settings.certFile.isEmpty() != settings.keyFile.isEmpty())
            problem = QStringLiteral("a client certificate needs its key file, and a key file its certificate");
        if (problem.isEmpty()) {
            if (settings.caFile.isEmpty())
                mosquitto_int_option(client, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
            const QByteArray ca = settings.caFile.toLocal8Bit();
            const QByteArray cert = settings.certFile.toLocal8Bit();
            const QByteArray key = settings.keyFile.toLocal8Bit();
            const auto orNull = [](const QByteArray &text) { return text.isEmpty() ? nullptr : text.constData(); };
            if (!ca.isEmpty() || !cert.isEmpty()) {
                const int rc = mosquitto_tls_set(client, orNull(ca), nullptr, orNull(cert), orNull(key), nullptr);
                if (rc != MOSQ_ERR_SUCCESS)
                    problem = QStringLiteral("TLS files refused: %1").arg(QString::fromUtf8(mosquitto_strerror(rc)));
            }
        }
    }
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
    lastLibraryError.clear();
    errno = 0;
    connectStarted = Clock::now();
    const QByteArray host = settings.host.toUtf8();
    // The first try gives the library the address; later ones repeat it.
    const int rc = connectCalled ? mosquitto_reconnect_async(client)
                                 : mosquitto_connect_async(client, host.constData(), settings.port, KeepAliveSeconds);
    connectCalled = connectCalled || rc != MOSQ_ERR_INVAL;
    if (rc != MOSQ_ERR_SUCCESS) {
        connectionFailed(failureText(rc), rc == MOSQ_ERR_INVAL);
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
    connectionFailed(failureText(rc), false);
}

// What went wrong, from the library's code and its last error message.
QString MqttPublisher::failureText(int rc) const
{
    if (rc == MOSQ_ERR_TLS && !lastLibraryError.isEmpty())
        return QStringLiteral("TLS: ") + lastLibraryError;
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
    if (!isConnected)
        return;
    PublishRecord record;
    PublishQueue::Position end;
    while (int(inFlight.size()) < SendWindow && queue.takeNext(record, end)) {
        int mid = 0;
        const int rc = mosquitto_publish(client, &mid, record.topic.constData(), int(record.payload.size()),
                                         record.payload.constData(), record.qos, record.retain);
        if (rc != MOSQ_ERR_SUCCESS) {
            queue.untake();
            return;
        }
        inFlight.push_back(InFlight{mid, end, false});
    }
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

void MqttPublisher::onConnect(mosquitto *, void *self, int rc)
{
    static_cast<MqttPublisher *>(self)->connected(rc);
}

void MqttPublisher::onDisconnect(mosquitto *, void *self, int rc)
{
    static_cast<MqttPublisher *>(self)->disconnected(rc);
}

void MqttPublisher::onPublish(mosquitto *, void *self, int mid)
{
    static_cast<MqttPublisher *>(self)->published(mid);
}

void MqttPublisher::onLog(mosquitto *, void *self, int level, const char *text)
{
    if (level == MOSQ_LOG_ERR && text)
        static_cast<MqttPublisher *>(self)->lastLibraryError = QString::fromUtf8(text);
}

void MqttPublisher::connected(int rc)
{
    isConnecting = false;
    if (rc != 0) {
        connectionFailed(refusalText(rc), isLastingRefusal(rc));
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
    // rc 0: our own disconnect.
    if (rc != 0)
        connectionFailed(QStringLiteral("connection lost"), false);
    isConnected = false;
}

void MqttPublisher::published(int mid)
{
    if (mid == statusMid) {
        statusConfirmed = true;
        return;
    }
    for (InFlight &entry : inFlight) {
        if (entry.mid == mid) {
            entry.done = true;
            break;
        }
    }
    PublishQueue::Position confirmedEnd;
    bool any = false;
    while (!inFlight.empty() && inFlight.front().done) {
        confirmedEnd = inFlight.front().end;
        inFlight.pop_front();
        any = true;
    }
    if (any)
        queue.confirm(confirmedEnd);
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
    {
        QMutexLocker lock(&sharedLock);
        current.queued = queue.count() + int64_t(handed.size());
        current.dropped = queue.droppedCount() + droppedWaiting;
        queuedNow = queue.count();
        droppedNow = queue.droppedCount();
        if (current == m_status)
            return;
        m_status = current;
    }
    emit statusChanged(current);
}
