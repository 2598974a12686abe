#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// How the test broker is set up.
struct BrokerOptions {
    bool tls = false;     // TLS only, with a CA and a server certificate made for 127.0.0.1
    QString user;         // with a user: that user and password only, no anonymous clients
    QString password;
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

    // Ends the broker (SIGTERM: it saves its sessions); the port stays reserved for restart().
    void stop();
    bool restart();

    // How many connections clients have opened since the broker last started (from its log).
    int connectionCount();
    QString logText();

private:
    MqttBroker() = default;
    bool writeConfig(const BrokerOptions &options);
    bool makeCertificates();
    bool startProcess();

    QTemporaryDir folder;
    QProcess process;
    int tcpPort = 0;
    int probeConnections = 0;
    QString error;
    bool ready = false;
};
