#pragma once

#include "acquisition/transport/PortTransport.h"

#include <QDeadlineTimer>
#include <QString>

#include <functional>
#include <memory>

class QTcpSocket;

// A TCP connection to an Ethernet node. The QTcpSocket is created by Open(), so
// it belongs to the worker thread, which drives it with blocking calls; the
// connect itself runs a short local event loop so that it can be interrupted.
class TcpTransport final : public PortTransport {
public:
    static constexpr int ConnectTimeoutMs = 3000;

    // Told whenever the connection is established or lost.
    using ConnectionChanged = std::function<void(bool connected)>;

    explicit TcpTransport(ConnectionChanged connectionChanged);
    ~TcpTransport() override;

    // Takes effect at the next Open().
    void setAddress(const QString &host, quint16 port);

    bool open(const InterruptTest &interrupted) override;
    void close() override;
    bool isConnected() override;
    bool write(const QByteArray &frame) override;
    int64_t bytesAvailable() override;
    QByteArray read(int64_t maxBytes) override;
    void discardInput() override;

    QByteArray peek(int64_t maxBytes) override;
    bool waitForInput(const QDeadlineTimer &deadline) override;
    // The bytes already taken from the system (by waitForInput or bytesAvailable).
    int64_t bufferedBytes() const;

private:
    ConnectionChanged connectionChanged;
    QString host;
    quint16 port = 0;
    std::unique_ptr<QTcpSocket> socket;
};
