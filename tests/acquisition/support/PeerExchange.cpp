#include "tests/acquisition/support/PeerExchange.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>

QByteArray exchangeWithPeer(int port, const QByteArray &request, int expected)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(3000))
        return {};
    socket.write(request);
    socket.waitForBytesWritten(1000);
    QByteArray answer;
    const QDeadlineTimer deadline(2000);
    while (answer.size() < expected && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        answer += socket.readAll();
    }
    return answer;
}
