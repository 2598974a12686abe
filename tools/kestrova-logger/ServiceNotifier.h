#pragma once

#include <QByteArray>

#include <chrono>

// Tells the service manager how the service stands, through the datagram
// socket systemd names in NOTIFY_SOCKET ("READY=1", "RELOADING=1",
// "STOPPING=1", "WATCHDOG=1"). Without that variable every call does nothing.
class ServiceNotifier {
public:
    ServiceNotifier();

    bool isEnabled() const { return !socketPath.isEmpty(); }
    void notify(const QByteArray &state) const;

    // The watchdog time systemd asked for (WATCHDOG_USEC, for this process when
    // WATCHDOG_PID names one); zero when there is no watchdog.
    std::chrono::microseconds watchdogTime() const { return watchdog; }

private:
    QByteArray socketPath;
    std::chrono::microseconds watchdog{0};
};
