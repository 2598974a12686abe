#pragma once

#include "acquisition/publish/BrokerTls.h"
#include "acquisition/publish/ChannelNotices.h"
#include "acquisition/publish/PublishQueue.h"
#include "acquisition/publish/PublishStatus.h"
#include "acquisition/publish/ValueSink.h"
#include "config/PublishSettings.h"

#include <QChar>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>

struct mosquitto;
struct mqtt5__property;
typedef struct mqtt5__property mosquitto_property;

// Publishes every value and communication error of the channels to an MQTT
// broker (libmosquitto), on a thread of its own. The workers only hand their
// values over (takeValue/takeError); the publisher thread writes them into the
// queue on disk and sends them from there in order, removing each once the
// broker has confirmed it (QoS 1) or it has been written out (QoS 0). A broker
// that is away or slow therefore never holds up a poll or a log write; its
// values wait in the queue, also across a restart of the program. It speaks
// MQTT 5 (3.1.1 to a broker that knows no better), so that a broker can say
// which messages it refuses; a refused message is dropped, counted and told.
class MqttPublisher : public QThread, public ValueSink {
    Q_OBJECT

public:
    // The first pause after a lost connection, doubled at each failed try up to the longest.
    static constexpr std::chrono::milliseconds FirstRetryPause{500};
    static constexpr std::chrono::milliseconds LongestRetryPause{30000};
    // A connection not made by then counts as failed.
    static constexpr std::chrono::milliseconds ConnectTimeout{10000};
    // Values handed over but not yet in the queue, at most; beyond it the oldest go.
    static constexpr int MaxWaitingValues = 200000;
    static constexpr int DefaultFinishMs = 5000;

    explicit MqttPublisher(QString queueFolder, QObject *parent = nullptr);
    // Ends the thread without waiting for the broker; the queue stays on disk.
    ~MqttPublisher() override;

    // ValueSink, from any thread; returns at once.
    void takeValue(const QString &groupName, const QString &channelName, const Sample &sample) override;
    void takeError(const QString &groupName, const QString &channelName, double errorTime,
                   const QString &message) override;
    std::optional<QString> takeNotice(const QString &groupName, const QString &channelName) override;

    // Takes new settings (the thread starts on the first call). Switched off,
    // values are not kept; what the queue holds stays for later.
    void apply(const PublishSettings &settings);
    // The end of the run: sends what is queued for up to timeoutMs, says
    // "offline", disconnects and ends the thread; the rest stays queued.
    void finish(int timeoutMs = DefaultFinishMs);

    // The state as last reported, with the queue's figures of now.
    PublishStatus status() const;

signals:
    // From the publisher thread; connect with a queued connection.
    void statusChanged(const PublishStatus &status);

protected:
    void run() override;

private:
    using Clock = std::chrono::steady_clock;

    struct Handed {
        bool isError = false;
        QString groupName;
        QString channelName;
        // An error: its time and its message as the text.
        Sample sample;
    };
    struct InFlight {
        int mid = 0;
        PublishQueue::Position end;
        bool done = false;
        QByteArray topic;
        // Why the message was refused; empty when it went through.
        QString refusedWhy;
    };

    void hand(Handed &&item);
    void moveHandedIntoQueue(std::deque<Handed> &items);
    std::optional<PublishRecord> recordOf(const Handed &item);
    bool takeShared(std::deque<Handed> &items, std::optional<PublishSettings> &settings);
    void reconfigure(const PublishSettings &settings);
    bool createClient();
    void destroyClient();
    void startConnect();
    void serviceConnection(int timeoutMs);
    void connectionFailed(const QString &why, bool refused);
    QString failureText(int rc) const;
    bool certificateRefused() const;
    void fillWindow();
    bool publishNext();
    void settleInFlight();
    void noteRefusal(const QByteArray &topic, const QString &why);
    QByteArray channelTopicOf(const QByteArray &topic) const;
    void publishStatusTopic(const QByteArray &text);
    void sayOfflineAndDisconnect(Clock::time_point deadline);
    void sendUntil(Clock::time_point deadline);
    void reportStatus(bool force = false);
    void shareCounts();
    void setState(PublishStatus::State state, const QString &detail = {});

    static void onConnect(mosquitto *mosq, void *self, int rc, int flags, const mosquitto_property *properties);
    static void onDisconnect(mosquitto *mosq, void *self, int rc, const mosquitto_property *properties);
    static void onPublish(mosquitto *mosq, void *self, int mid, int reasonCode, const mosquitto_property *properties);
    static void onLog(mosquitto *mosq, void *self, int level, const char *text);
    void connected(int rc);
    void disconnected(int rc);
    void published(int mid, int reasonCode);

    // Shared with the other threads.
    mutable QMutex sharedLock;
    QWaitCondition sharedChanged;
    std::deque<Handed> handed;
    std::optional<PublishSettings> pendingSettings;
    bool finishRequested = false;
    int finishMs = 0;
    int64_t droppedWaiting = 0;
    // The queue's figures as of the publisher's last round, and what it is moving into it.
    int64_t queuedNow = 0;
    int64_t droppedNow = 0;
    int64_t refusedNow = 0;
    int64_t moving = 0;
    PublishStatus m_status;
    std::atomic<bool> accepting{false};
    // The topic prefix of the notices' topics, for takeNotice.
    QString noticePrefix;
    ChannelNotices notices;

    // Publisher-thread state.
    PublishQueue queue;
    bool queueOpen = false;
    PublishSettings settings;
    mosquitto *client = nullptr;
    BrokerTls tls;
    bool speaksMqtt5 = true;
    bool isConnected = false;
    bool isConnecting = false;
    Clock::time_point connectStarted;
    Clock::time_point nextTry;
    bool connectCalled = false;
    int failedTries = 0;
    // The library's error messages of the current connection attempt.
    QStringList libraryErrors;
    std::deque<InFlight> inFlight;
    int64_t refusedCount = 0;
    QString lastRefusal;
    int statusMid = -1;
    bool statusConfirmed = false;
    PublishStatus::State state = PublishStatus::State::Off;
    QString stateDetail;
    Clock::time_point lastStatusReport;
    Clock::time_point lastStateSave;
};
