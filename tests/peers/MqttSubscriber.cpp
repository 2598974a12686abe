#include "tests/peers/MqttSubscriber.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>

#include <mosquitto.h>

MqttSubscriber::MqttSubscriber(int brokerPort, const QString &topicFilter, const QString &clientId)
    : port(brokerPort), filter(topicFilter.toUtf8())
{
    mosquitto_lib_init();
    client = mosquitto_new(clientId.toUtf8().constData(), false, this);
    mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_connect_callback_set(client, &MqttSubscriber::onConnect);
    mosquitto_subscribe_callback_set(client, &MqttSubscriber::onSubscribe);
    mosquitto_message_callback_set(client, &MqttSubscriber::onMessage);
    mosquitto_reconnect_delay_set(client, 1, 1, false);
}

MqttSubscriber::~MqttSubscriber()
{
    mosquitto_disconnect(client);
    mosquitto_loop_stop(client, true);
    mosquitto_destroy(client);
}

void MqttSubscriber::useTls(const QString &caFile, const QString &certFile, const QString &keyFile)
{
    const QByteArray cert = certFile.toLocal8Bit();
    const QByteArray key = keyFile.toLocal8Bit();
    mosquitto_tls_set(client, caFile.toLocal8Bit().constData(), nullptr, cert.isEmpty() ? nullptr : cert.constData(),
                      key.isEmpty() ? nullptr : key.constData(), nullptr);
}

void MqttSubscriber::useLogin(const QString &user, const QString &password)
{
    mosquitto_username_pw_set(client, user.toUtf8().constData(), password.toUtf8().constData());
}

bool MqttSubscriber::connect(int timeoutMs)
{
    if (mosquitto_connect_async(client, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
        return false;
    mosquitto_loop_start(client);
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        {
            QMutexLocker guard(&lock);
            if (subscribed)
                return true;
        }
        QThread::msleep(10);
    }
    return false;
}

void MqttSubscriber::onConnect(mosquitto *mosq, void *self, int rc)
{
    auto *me = static_cast<MqttSubscriber *>(self);
    QMutexLocker guard(&me->lock);
    // The session keeps the subscription across a reconnect.
    if (rc == 0 && !me->subscribeSent) {
        me->subscribeSent = true;
        mosquitto_subscribe(mosq, nullptr, me->filter.constData(), 1);
    }
}

void MqttSubscriber::onSubscribe(mosquitto *, void *self, int, int, const int *)
{
    auto *me = static_cast<MqttSubscriber *>(self);
    QMutexLocker guard(&me->lock);
    me->subscribed = true;
}

void MqttSubscriber::onMessage(mosquitto *, void *self, const struct mosquitto_message *message)
{
    auto *me = static_cast<MqttSubscriber *>(self);
    ReceivedMessage copy;
    copy.topic = QByteArray(message->topic);
    copy.payload = QByteArray(static_cast<const char *>(message->payload), message->payloadlen);
    copy.qos = message->qos;
    copy.retain = message->retain;
    QMutexLocker guard(&me->lock);
    me->received.append(copy);
}

QList<ReceivedMessage> MqttSubscriber::messages() const
{
    QMutexLocker guard(&lock);
    return received;
}

QList<ReceivedMessage> MqttSubscriber::liveValues() const
{
    QList<ReceivedMessage> values;
    for (const ReceivedMessage &message : messages()) {
        if (!message.retain && !message.topic.endsWith("/status"))
            values.append(message);
    }
    return values;
}

bool MqttSubscriber::waitForLiveValues(int count, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (liveValues().size() < count) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

void MqttSubscriber::clear()
{
    QMutexLocker guard(&lock);
    received.clear();
}
