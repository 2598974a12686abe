#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

struct mosquitto;

// One message as a subscriber received it.
struct ReceivedMessage {
    QByteArray topic;
    QByteArray payload;
    int qos = 0;
    bool retain = false;

    bool operator==(const ReceivedMessage &other) const = default;
};

// An independent MQTT client (libmosquitto, its own thread) that subscribes
// to a topic filter with QoS 1 and records what arrives. It keeps its session
// (clean session off), so messages published while it was cut off reach it
// when it is back, and reconnects by itself.
class MqttSubscriber {
public:
    MqttSubscriber(int port, const QString &topicFilter, const QString &clientId = QStringLiteral("kestrova-test-subscriber"));
    ~MqttSubscriber();
    MqttSubscriber(const MqttSubscriber &) = delete;
    MqttSubscriber &operator=(const MqttSubscriber &) = delete;

    // For a TLS broker: call before connect(); with a client certificate and key when the broker asks for one.
    void useTls(const QString &caFile, const QString &certFile = {}, const QString &keyFile = {});
    void useLogin(const QString &user, const QString &password);
    // Connects and subscribes; true once the subscription is confirmed (bounded wait).
    bool connect(int timeoutMs = 5000);

    QList<ReceivedMessage> messages() const;
    // Messages of topics that do not end in "/status", live ones only (not retained on subscribing).
    QList<ReceivedMessage> liveValues() const;
    bool waitForLiveValues(int count, int timeoutMs);
    void clear();

private:
    static void onConnect(mosquitto *, void *self, int rc);
    static void onSubscribe(mosquitto *, void *self, int mid, int count, const int *granted);
    static void onMessage(mosquitto *, void *self, const struct mosquitto_message *message);

    mosquitto *client = nullptr;
    int port;
    QByteArray filter;
    mutable QMutex lock;
    QList<ReceivedMessage> received;
    bool subscribed = false;
    bool subscribeSent = false;
};
