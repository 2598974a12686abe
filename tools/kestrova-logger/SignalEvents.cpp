/*
 * Carries signals into the event loop: the handler writes to one end of a socket pair, and the
 * notifier on the other end wakes readSignals(), which emits the Qt signal. The pair is global
 * because a handler receives no object.
 */
#include "tools/kestrova-logger/SignalEvents.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    // Nothing to do about a full pipe: a signal of that kind is waiting already.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

} // namespace

SignalEvents::SignalEvents(QObject *parent) : QObject(parent)
{
    // Non-blocking at both ends: a full pipe cannot stall the handler, and the loop in
    // readSignals() ends once the pipe is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SignalEvents::readSignals);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ready = true;
    // sigaction() stands before "&& ready", so all three are tried even after one fails.
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        ready = ::sigaction(number, &action, nullptr) == 0 && ready;
}

SignalEvents::~SignalEvents()
{
    // The default handling comes back before the ends are closed, otherwise a late signal would
    // write to a closed descriptor.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
    for (int &end : signalPipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void SignalEvents::readSignals()
{
    unsigned char byte = 0;
    while (::read(signalPipe[0], &byte, 1) == 1) {
        if (byte == SIGHUP)
            emit reloadRequested();
        else
            emit terminationRequested();
    }
}
