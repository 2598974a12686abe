#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// Keys of the publishing options, group "Publish" of the options store.
namespace PublishKey {
inline const QString Group = QStringLiteral("Publish");
inline const QString Enabled = QStringLiteral("Enabled");
inline const QString Host = QStringLiteral("Host");
inline const QString Port = QStringLiteral("Port");
inline const QString ClientId = QStringLiteral("ClientId");
inline const QString TopicPrefix = QStringLiteral("TopicPrefix");
inline const QString QoS = QStringLiteral("QoS");
inline const QString Tls = QStringLiteral("Tls");
inline const QString CaFile = QStringLiteral("CaFile");
inline const QString CertFile = QStringLiteral("CertFile");
inline const QString KeyFile = QStringLiteral("KeyFile");
inline const QString User = QStringLiteral("User");
inline const QString QueueLimitMB = QStringLiteral("QueueLimitMB");
} // namespace PublishKey

// Where and how every value is published to an MQTT broker. The password is
// kept apart from the other options, in a file only the user may read.
struct PublishSettings {
    static constexpr int DefaultPort = 1883;
    static constexpr int DefaultQueueLimitMB = 100;
    static constexpr int MaxQueueLimitMB = 100000;
    static constexpr int MaxQoS = 2;

    bool enabled = false;
    QString host = QStringLiteral("localhost");
    int port = DefaultPort;
    QString clientId = defaultClientId();
    QString topicPrefix = defaultTopicPrefix();
    int qos = 1;
    bool tls = false;
    QString caFile;
    QString certFile;
    QString keyFile;
    QString user;
    QString password;
    int queueLimitMB = DefaultQueueLimitMB;
    // Stored values that could not be read ("Tls=\"maybe\" cannot be read …"): with
    // any of them publishing stops and says so rather than guessing.
    QStringList unreadable;
    // What the operator should know but does not stop publishing (a password file others can read).
    QStringList cautions;

    int64_t queueLimitBytes() const { return int64_t(queueLimitMB) * 1024 * 1024; }

    // "kestrova-<hostname>" and "kestrova/<hostname>".
    static QString defaultClientId();
    static QString defaultTopicPrefix();

    bool operator==(const PublishSettings &other) const = default;
};

// Reads the stored options; an absent value keeps its default, one that cannot
// be read (a flag that is no 1/0, true/false, a port beyond 65535, an unreadable
// password file) keeps it too and is named in unreadable.
PublishSettings readPublishSettings();
// Why these settings can never make a connection, or an empty text: what could not
// be read, no host, a port or QoS out of range, no topic prefix, a certificate
// without its key.
QString publishSettingsProblem(const PublishSettings &settings);
// Stores every option and the password file (removed for an empty password).
// False when the store or the password file could not be written.
bool writePublishSettings(const PublishSettings &settings);

// "publish-password" in the folder of the options file.
QString publishPasswordFile();
// The stored password (one line end at its end, as scripts write it, left off);
// empty when there is none.
QString readPublishPassword();
// Writes the password file readable and writable by its owner alone; an empty
// password removes the file.
bool writePublishPassword(const QString &password);

// The folder of the queue of values waiting for the broker, below the base folder.
QString publishQueueFolder();
