#pragma once

#include <QByteArray>
#include <QDeadlineTimer>

#include <cstdint>
#include <functional>

// The whole milliseconds a device's wait takes to reach the deadline (rounded up).
inline int waitMsUntil(const QDeadlineTimer &deadline)
{
    const qint64 remainingNs = deadline.remainingTimeNSecs();
    return remainingNs <= 0 ? 0 : int((remainingNs + 999'999) / 1'000'000);
}

// The byte pipe under a port worker: a serial line or a TCP connection. Every
// call is made on the worker's own thread, which owns the device.
class PortTransport {
public:
    virtual ~PortTransport() = default;

    // Answers true when the worker is asked to give up a wait (park or stop).
    using InterruptTest = std::function<bool()>;

    // Opens the device or connects; a slow connect gives up when interrupted.
    virtual bool open(const InterruptTest &interrupted) = 0;
    virtual void close() = 0;
    // The device is open (serial) or the connection is established (TCP).
    virtual bool isConnected() = 0;
    // Sends a whole frame; false when the device refused it.
    virtual bool write(const QByteArray &frame) = 0;
    // Pulls what the driver holds and returns how many bytes are waiting.
    virtual int64_t bytesAvailable() = 0;
    // Takes up to maxBytes of the waiting bytes.
    virtual QByteArray read(int64_t maxBytes) = 0;
    // Drops whatever is waiting.
    virtual void discardInput() = 0;
    // The first waiting bytes, left waiting.
    virtual QByteArray peek(int64_t maxBytes) = 0;
    // Blocks until more bytes arrive or the deadline passes; false when none came
    // (or the device or connection is gone).
    virtual bool waitForInput(const QDeadlineTimer &deadline) = 0;
};
