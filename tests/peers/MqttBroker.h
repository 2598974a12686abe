#pragma once

#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// How the test broker is set up.
struct BrokerOptions {
    // The server certificate of a TLS broker.
    enum class Certificate {
        Signed,     // signed by the test CA, made out for 127.0.0.1
        WrongName,  // signed by the test CA, made out for another host
        Expired,    // signed by the test CA, made out for 127.0.0.1, expired yesterday
        SelfSigned, // made out for 127.0.0.1, signed by itself
    };
    bool tls = false;     // TLS only, with a CA and a server certificate
    Certificate certificate = Certificate::Signed;
    bool clientCertificates = false; // TLS clients must show a certificate of the test CA
    QString user;         // with a user: that user and password only, no anonymous clients
    QString password;
    // Lines of an access control list ("topic deny a/b", "topic readwrite #"); none: everything allowed.
    QStringList acl;
    // More lines of the broker's configuration ("max_qos 1").
    QStringList config;
};

// A real mosquitto broker on a free 127.0.0.1 port, started by the test and
// killed with the object. It keeps its sessions and queued messages across
// stop() and restart() (persistence on), as a broker in a plant would.
class MqttBroker {
public:
    static std::unique_ptr<MqttBroker> start(const BrokerOptions &options = {});
    ~MqttBroker();
    MqttBroker(const MqttBroker &) = delete;
    MqttBroker &operator=(const MqttBroker &) = delete;

    bool isReady() const { return ready; }
    QString errorText() const { return error; }
    int port() const { return tcpPort; }

    // The CA that signed the server certificate (TLS only), and a CA that did not.
    QString caFile() const;
    QString foreignCaFile() const;
    // A client certificate of the test CA and its key, the same key behind a pass
    // phrase, and a key of another certificate (TLS only).
    QString clientCertificateFile() const;
    QString clientKeyFile() const;
    QString lockedClientKeyFile() const;
    QString foreignKeyFile() const;

    // Ends the broker (SIGTERM: it saves its sessions); the port stays reserved for restart().
    void stop();
    bool restart();

    // How many connections clients have opened since the broker last started (from its log).
    int connectionCount();
    QString logText();

private:
    MqttBroker() = default;
    bool writeConfig(const BrokerOptions &options);
    bool makeCertificates(BrokerOptions::Certificate certificate);
    bool startProcess();

    QTemporaryDir folder;
    QProcess process;
    int tcpPort = 0;
    // The ports the start-up probes connected from.
    QSet<quint16> probePorts;
    QString error;
    bool ready = false;
};
