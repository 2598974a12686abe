#pragma once

#include "TPortTransport.h"

#include <QString>

#include <functional>
#include <memory>

class QTcpSocket;

// A TCP connection to an Ethernet node. The QTcpSocket is created by Open(), so
// it belongs to the worker thread, which drives it with blocking calls; the
// connect itself runs a short local event loop so that it can be interrupted.
class TTcpTransport final : public TPortTransport {
public:
    static constexpr int ConnectTimeoutMs = 3000;

    // Told whenever the connection is established or lost.
    using ConnectionChanged = std::function<void(bool connected)>;

    explicit TTcpTransport(ConnectionChanged connectionChanged);
    ~TTcpTransport() override;

    // Takes effect at the next Open().
    void SetAddress(const QString &host, quint16 port);

    bool Open(const InterruptTest &interrupted) override;
    void Close() override;
    bool IsConnected() override;
    bool Write(const QByteArray &frame) override;
    int64_t BytesAvailable() override;
    QByteArray Read(int64_t maxBytes) override;
    void DiscardInput() override;

private:
    ConnectionChanged connectionChanged;
    QString host;
    quint16 port = 0;
    std::unique_ptr<QTcpSocket> socket;
};
