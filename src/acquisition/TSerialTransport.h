#pragma once

#include "TPortTransport.h"
#include "TSerialSettings.h"

#include <memory>

class QSerialPort;

// A serial line driven with QSerialPort's blocking calls. The QSerialPort is
// created on first use, so it belongs to the worker thread that opens it.
class TSerialTransport final : public TPortTransport {
public:
    TSerialTransport();
    ~TSerialTransport() override;

    // Takes effect at the next Open().
    void Configure(const TSerialSettings &settings);

    bool Open(const InterruptTest &interrupted) override;
    void Close() override;
    bool IsConnected() override;
    bool Write(const QByteArray &frame) override;
    int64_t BytesAvailable() override;
    QByteArray Read(int64_t maxBytes) override;
    void DiscardInput() override;

    // The device a port identifier names: a path is used as it stands, a bare
    // name is looked up by the platform (COM3, ttyUSB0).
    static QString DeviceLocation(const QString &portName);

    // Whether the port can be had for this program alone: an exclusive open,
    // closed again at once. Nothing is configured or sent.
    static bool CanOpen(const QString &portName);

private:
    bool ApplySettings();

    TSerialSettings settings;
    std::unique_ptr<QSerialPort> port;
};
