#pragma once

#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// A broker of MQTT 3.1.1 as clients see it: a gate on a free 127.0.0.1 port in
// front of a real broker that answers an MQTT 5 CONNECT as a 3.1.1 broker does
// (CONNACK "unacceptable protocol version", then it closes) and passes every
// other connection through unchanged. Runs on the test's thread: the test
// waits with QTest::qWait or QTRY_*.
class Mqtt311Gate : public QObject {
public:
    explicit Mqtt311Gate(int brokerPort);

    bool isReady() const { return server.isListening(); }
    int port() const { return server.serverPort(); }
    // MQTT 5 connections turned away, and connections passed through.
    int refusedCount() const { return refused; }
    int passedCount() const { return passed; }

private:
    void accept();
    void readConnect(QTcpSocket *client);
    void passThrough(QTcpSocket *client, const QByteArray &start);

    QTcpServer server;
    int broker;
    int refused = 0;
    int passed = 0;
};
