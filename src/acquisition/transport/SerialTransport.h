#pragma once

#include "acquisition/transport/PortTransport.h"
#include "acquisition/transport/SerialSettings.h"

#include <memory>

class QSerialPort;

// A serial line driven with QSerialPort's blocking calls. The QSerialPort is
// created on first use, so it belongs to the worker thread that opens it.
class SerialTransport final : public PortTransport {
public:
    SerialTransport();
    ~SerialTransport() override;

    // Takes effect at the next Open().
    void configure(const SerialSettings &settings);

    bool open(const InterruptTest &interrupted) override;
    void close() override;
    bool isConnected() override;
    bool write(const QByteArray &frame) override;
    int64_t bytesAvailable() override;
    QByteArray read(int64_t maxBytes) override;
    void discardInput() override;
    QByteArray peek(int64_t maxBytes) override;
    bool waitForInput(const QDeadlineTimer &deadline) override;

    // The device a port identifier names: a path is used as it stands, a bare
    // name is looked up by the platform (COM3, ttyUSB0).
    static QString deviceLocation(const QString &portName);

    // Whether the port can be had for this program alone: an exclusive open,
    // closed again at once. Nothing is configured or sent. Empty when it can;
    // otherwise the operator's message: the name and " does not exist!" for a
    // device that is not there, the name and inUseText for any other refusal.
    static QString openProblem(const QString &portName, const QString &inUseText);

private:
    bool applySettings();

    SerialSettings settings;
    std::unique_ptr<QSerialPort> port;
};
