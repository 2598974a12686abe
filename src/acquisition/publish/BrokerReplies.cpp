/*
 * Sorts the numeric answers of the broker and the client library into texts for the operator and
 * yes-or-no decisions for MqttPublisher. The functions keep no state, so the caller has to say
 * which protocol the connection speaks: the same refusal has a different number in each. The
 * decisions steer the retries and the queue: a lasting refusal gets the longest pause at once, and
 * a refused message is dropped.
 */
#include "acquisition/publish/BrokerReplies.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

QString connectRefusalText(int code, bool mqtt5)
{
    if (!mqtt5) {
        switch (code) {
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
            return QStringLiteral("the broker refused the connection (code %1)").arg(code);
        }
    }
    switch (code) {
    case MQTT_RC_CLIENTID_NOT_VALID:
        return QStringLiteral("the broker refused the client id");
    case MQTT_RC_BAD_USERNAME_OR_PASSWORD:
    case MQTT_RC_NOT_AUTHORIZED:
        return QStringLiteral("wrong user name or password");
    case MQTT_RC_SERVER_UNAVAILABLE:
    case MQTT_RC_SERVER_BUSY:
        return QStringLiteral("the broker is unavailable");
    case MQTT_RC_BANNED:
        return QStringLiteral("the broker has banned this client");
    default:
        return QStringLiteral("the broker refused the connection: %1 (code %2)")
            .arg(QString::fromUtf8(mosquitto_reason_string(code)))
            .arg(code);
    }
}

bool isLastingConnectRefusal(int code, bool mqtt5)
{
    // Code 3, an unavailable broker, may pass by itself and so keeps the short, growing pauses.
    if (!mqtt5)
        return code == 2 || code == 4 || code == 5;
    return code == MQTT_RC_CLIENTID_NOT_VALID || code == MQTT_RC_BAD_USERNAME_OR_PASSWORD
        || code == MQTT_RC_NOT_AUTHORIZED || code == MQTT_RC_BANNED || code == MQTT_RC_BAD_AUTHENTICATION_METHOD;
}

bool isOlderProtocolBroker(int code)
{
    // A broker of 3.1.1 answers with its own code 1, which the library may pass on as it stands.
    return code == MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION || code == 1;
}

bool isPublishRefusal(int reasonCode)
{
    // In MQTT 5 the failure codes start at 128; lower ones such as 16, no matching subscribers,
    // mean that the message was accepted.
    return reasonCode >= MQTT_RC_UNSPECIFIED;
}

QString publishRefusalText(int reasonCode)
{
    return QStringLiteral("%1, code %2").arg(QString::fromUtf8(mosquitto_reason_string(reasonCode))).arg(reasonCode);
}

QString messageRefusalText(int libraryCode)
{
    switch (libraryCode) {
    case MOSQ_ERR_MALFORMED_UTF8:
        return QStringLiteral("the topic is not valid UTF-8");
    case MOSQ_ERR_INVAL:
        return QStringLiteral("the topic is not a valid MQTT topic");
    case MOSQ_ERR_PAYLOAD_SIZE:
        return QStringLiteral("the message is larger than MQTT allows");
    case MOSQ_ERR_OVERSIZE_PACKET:
        return QStringLiteral("the message is larger than the broker takes");
    // The empty text makes publishNext() put the record back with untake() instead of dropping it.
    default:
        return {};
    }
}
