#include "tests/peers/Mqtt311Gate.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

// The protocol level of a CONNECT packet at the start of data, or -1 while it is incomplete.
// Fixed header (type, remaining length of 1 to 4 bytes), then the protocol name ("MQTT", with
// its 2-byte length) and the level.
int connectLevel(const QByteArray &data)
{
    int at = 1;
    while (at < data.size() && at < 5 && (uchar(data.at(at)) & 0x80))
        ++at;
    const int levelAt = at + 1 + 2 + 4;
    return data.size() > levelAt ? uchar(data.at(levelAt)) : -1;
}

} // namespace

Mqtt311Gate::Mqtt311Gate(int brokerPort) : broker(brokerPort)
{
    connect(&server, &QTcpServer::newConnection, this, &Mqtt311Gate::accept);
    server.listen(QHostAddress::LocalHost);
}

void Mqtt311Gate::accept()
{
    while (QTcpSocket *client = server.nextPendingConnection()) {
        connect(client, &QTcpSocket::readyRead, this, [this, client] { readConnect(client); });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    }
}

void Mqtt311Gate::readConnect(QTcpSocket *client)
{
    const int level = connectLevel(client->peek(16));
    if (level < 0)
        return;
    client->disconnect(this);
    if (level == 5) {
        ++refused;
        client->write(QByteArray::fromHex("20020001"));
        client->disconnectFromHost();
        return;
    }
    ++passed;
    passThrough(client, client->readAll());
}

void Mqtt311Gate::passThrough(QTcpSocket *client, const QByteArray &start)
{
    auto *upstream = new QTcpSocket(client);
    connect(upstream, &QTcpSocket::readyRead, client, [client, upstream] { client->write(upstream->readAll()); });
    connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] { upstream->write(client->readAll()); });
    connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
    connect(client, &QTcpSocket::disconnected, upstream, &QTcpSocket::disconnectFromHost);
    upstream->connectToHost(QHostAddress::LocalHost, quint16(broker));
    // Kept until the connection is made.
    upstream->write(start);
}
