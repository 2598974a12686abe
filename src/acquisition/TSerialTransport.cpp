#include "TSerialTransport.h"

#include <QFileInfo>
#include <QSerialPort>

namespace {

// The write limit of a request frame.
constexpr int WriteTimeoutMs = 250;

QSerialPort::Parity ToQtParity(uint8_t code)
{
    switch (code) {
    case 1: return QSerialPort::OddParity;
    case 2: return QSerialPort::EvenParity;
    case 3: return QSerialPort::MarkParity;
    case 4: return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

QSerialPort::StopBits ToQtStopBits(uint8_t code)
{
    switch (code) {
    case 1: return QSerialPort::OneAndHalfStop;
    case 2: return QSerialPort::TwoStop;
    default: return QSerialPort::OneStop;
    }
}

} // namespace

TSerialTransport::TSerialTransport() = default;
TSerialTransport::~TSerialTransport() = default;

void TSerialTransport::Configure(const TSerialSettings &newSettings)
{
    settings = newSettings;
}

QString TSerialTransport::DeviceLocation(const QString &portName)
{
    if (portName.contains(QLatin1Char('/')))
        return QFileInfo(portName).absoluteFilePath();
    return portName;
}

bool TSerialTransport::CanOpen(const QString &portName)
{
    // QSerialPort takes the port's lock file and TIOCEXCL (Unix) or opens without
    // sharing (Windows), so a port held by another program fails here.
    QSerialPort probe;
    probe.setPortName(DeviceLocation(portName));
    if (!probe.open(QIODevice::ReadWrite))
        return false;
    probe.close();
    return true;
}

bool TSerialTransport::Open(const InterruptTest &)
{
    Close();
    port = std::make_unique<QSerialPort>();
    port->setPortName(DeviceLocation(settings.PortName));
    if (!port->open(QIODevice::ReadWrite) || !ApplySettings()) {
        port.reset();
        return false;
    }
    // Pseudo-terminals and some adapters refuse modem-control lines; the line
    // works without them.
    port->setDataTerminalReady(false);
    port->setRequestToSend(false);
    port->clearError();
    // A line keeps unread bytes across a close and reopen.
    port->clear(QSerialPort::Input);
    return true;
}

bool TSerialTransport::ApplySettings()
{
    if (!port->setBaudRate(static_cast<qint32>(settings.BaudRate))
        || !port->setDataBits(static_cast<QSerialPort::DataBits>(settings.ByteSize))
        || !port->setParity(ToQtParity(settings.Parity))
        || !port->setFlowControl(QSerialPort::NoFlowControl))
        return false;
    // One and a half stop bits exist only with five data bits on most drivers.
    if (!port->setStopBits(ToQtStopBits(settings.StopBits))) {
        port->clearError();
        if (!port->setStopBits(QSerialPort::OneStop))
            return false;
    }
    return true;
}

void TSerialTransport::Close()
{
    if (port)
        port->close();
    port.reset();
}

bool TSerialTransport::IsConnected()
{
    return port && port->isOpen();
}

bool TSerialTransport::Write(const QByteArray &frame)
{
    if (!IsConnected())
        return false;
    if (port->write(frame) != frame.size())
        return false;
    while (port->bytesToWrite() > 0) {
        if (!port->waitForBytesWritten(WriteTimeoutMs))
            return false;
    }
    return true;
}

int64_t TSerialTransport::BytesAvailable()
{
    if (!IsConnected())
        return 0;
    port->waitForReadyRead(0);
    return port->bytesAvailable();
}

QByteArray TSerialTransport::Read(int64_t maxBytes)
{
    if (!IsConnected())
        return {};
    return port->read(maxBytes);
}

void TSerialTransport::DiscardInput()
{
    if (!IsConnected())
        return;
    port->readAll();
    port->clear(QSerialPort::Input);
}
