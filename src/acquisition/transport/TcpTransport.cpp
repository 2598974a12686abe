/*
 * Carries frames over one QTcpSocket that lives from open() to close(). Every open() starts with a
 * fresh socket, and a failed one leaves none behind, so the other calls test the pointer first.
 * Both the socket's signals and close() report to the connectionChanged callback.
 */
#include "acquisition/transport/TcpTransport.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr int WriteTimeoutMs = 250;
// How often a running connect looks whether it should give up.
constexpr int InterruptCheckMs = 20;

} // namespace

TcpTransport::TcpTransport(ConnectionChanged changed) : connectionChanged(std::move(changed)) {}

TcpTransport::~TcpTransport() = default;

void TcpTransport::setAddress(const QString &newHost, quint16 newPort)
{
    host = newHost;
    port = newPort;
}

bool TcpTransport::open(const InterruptTest &interrupted)
{
    close();
    socket = std::make_unique<QTcpSocket>();
    QObject::connect(socket.get(), &QAbstractSocket::connected, socket.get(), [this] { connectionChanged(true); });
    QObject::connect(socket.get(), &QAbstractSocket::disconnected, socket.get(),
                     [this] { connectionChanged(false); });

    QEventLoop loop;
    QObject::connect(socket.get(), &QAbstractSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    const QDeadlineTimer deadline(ConnectTimeoutMs);
    QTimer tick;
    tick.setInterval(InterruptCheckMs);
    // The tick is what ends the loop when neither signal comes; the 3000 ms limit is therefore
    // noticed up to about 20 ms late.
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (deadline.hasExpired() || interrupted())
            loop.quit();
    });

    socket->connectToHost(host, port);
    // A connect that is settled already has sent its signals before the loop runs, and exec()
    // would then wait for a tick to end it.
    if (socket->state() != QAbstractSocket::ConnectedState && socket->state() != QAbstractSocket::UnconnectedState) {
        tick.start();
        loop.exec();
    }
    // The loop ends alike on success, error, time-out and interruption, so only the state tells
    // them apart.
    if (socket->state() == QAbstractSocket::ConnectedState)
        return true;
    close();
    return false;
}

void TcpTransport::close()
{
    if (!socket)
        return;
    socket->abort();
    socket.reset();
    // A socket that never connected emits no disconnected signal, so the callback is told here
    // too. After a live connection it can hear false twice.
    connectionChanged(false);
}

bool TcpTransport::isConnected()
{
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

bool TcpTransport::write(const QByteArray &frame)
{
    if (!isConnected() || socket->write(frame) != frame.size())
        return false;
    // A request fits the send buffer: handed to the system at once, no wait.
    socket->flush();
    // The limit starts anew with each wait, so a frame that keeps moving may take longer than 250
    // ms in all.
    while (socket->bytesToWrite() > 0) {
        if (!socket->waitForBytesWritten(WriteTimeoutMs))
            return false;
    }
    return true;
}

int64_t TcpTransport::bytesAvailable()
{
    // Only the socket's existence is tested, so bytes received before the node closed the
    // connection can still be read.
    if (!socket)
        return 0;
    // Also notices a connection the node has closed.
    socket->waitForReadyRead(0);
    return socket->bytesAvailable();
}

QByteArray TcpTransport::read(int64_t maxBytes)
{
    if (!socket)
        return {};
    return socket->read(maxBytes);
}

void TcpTransport::discardInput()
{
    if (!socket)
        return;
    // Pulls in what the system still holds, so that readAll() drops that as well.
    socket->waitForReadyRead(0);
    socket->readAll();
}

QByteArray TcpTransport::peek(int64_t maxBytes)
{
    if (!socket)
        return {};
    return socket->peek(maxBytes);
}

bool TcpTransport::waitForInput(const QDeadlineTimer &deadline)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return false;
    return socket->waitForReadyRead(waitMsUntil(deadline));
}

int64_t TcpTransport::bufferedBytes() const
{
    return socket ? socket->bytesAvailable() : 0;
}
