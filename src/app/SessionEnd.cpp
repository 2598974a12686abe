#include "app/SessionEnd.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
namespace {

constexpr int HandledSignals[] = {SIGTERM, SIGINT, SIGHUP};
// [0] is written by the signal handler, [1] read on the GUI thread.
int signalPipe[2] = {-1, -1};

// Only async-signal-safe calls here: one byte into the pipe wakes the event loop.
void onSignal(int signalNumber)
{
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
    errno = savedErrno;
}

bool installSignalHandlers()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return false;
    for (int fd : signalPipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : HandledSignals)
        ::sigaction(signalNumber, &action, nullptr);
    return true;
}

void removeSignalHandlers()
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : HandledSignals)
        ::sigaction(signalNumber, &action, nullptr);
    for (int &fd : signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace
#endif

SessionEnd::SessionEnd(std::function<void()> onEnd, std::function<void()> onFlush, QObject *parent)
    : QObject(parent), m_endSession(std::move(onEnd)), flushNow(std::move(onFlush))
{
#ifdef Q_OS_UNIX
    if (installSignalHandlers()) {
        signalNotifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
        connect(signalNotifier, &QSocketNotifier::activated, this, &SessionEnd::signalArrived);
    }
#endif
    if (auto *guiApp = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(guiApp, &QGuiApplication::commitDataRequest, this, [this] {
            if (flushNow && !ended)
                flushNow();
        });
    }
    // Also the normal end of the event loop: whatever ended it, the workers go
    // before the windows do.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SessionEnd::endSession);
}

SessionEnd::~SessionEnd()
{
#ifdef Q_OS_UNIX
    delete signalNotifier;
    removeSignalHandlers();
#endif
}

void SessionEnd::endSession()
{
    if (ended)
        return;
    ended = true;
    if (m_endSession)
        m_endSession();
}

void SessionEnd::signalArrived()
{
#ifdef Q_OS_UNIX
    char bytes[16];
    while (::read(signalPipe[1], bytes, sizeof bytes) > 0) {
    }
#endif
    endSession();
    // Not quit(): that would ask the windows to close, and so the operator.
    QCoreApplication::exit(0);
}
