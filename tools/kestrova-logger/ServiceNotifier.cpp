/*
 * Reads the environment once, when constructed; each notify() then opens a datagram socket, sends
 * one message and closes it. Failures are passed over in silence, so the service runs on without
 * its manager.
 */
#include "tools/kestrova-logger/ServiceNotifier.h"

#include <QtGlobal>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

ServiceNotifier::ServiceNotifier() : socketPath(qgetenv("NOTIFY_SOCKET"))
{
    const QByteArray usec = qgetenv("WATCHDOG_USEC");
    const QByteArray pid = qgetenv("WATCHDOG_PID");
    bool ok = false;
    const qulonglong micros = usec.toULongLong(&ok);
    // Child processes inherit these variables, so a WATCHDOG_PID naming another process means the
    // watchdog is not for this one.
    if (ok && micros > 0 && (pid.isEmpty() || pid.toLongLong() == qint64(::getpid())))
        watchdog = std::chrono::microseconds(micros);
}

void ServiceNotifier::notify(const QByteArray &state) const
{
    if (socketPath.isEmpty())
        return;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // ">=" keeps one byte for the closing zero.
    if (size_t(socketPath.size()) >= sizeof(address.sun_path))
        return;
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    // A name starting with '@' lies in the abstract namespace.
    if (address.sun_path[0] == '@')
        address.sun_path[0] = '\0';
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // Counts the name without a closing zero: in the abstract namespace every byte belongs to the
    // name, so a longer length would address another socket.
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(socketPath.size()));
    ::sendto(fd, state.constData(), size_t(state.size()), MSG_NOSIGNAL, reinterpret_cast<sockaddr *>(&address),
             length);
    ::close(fd);
}
