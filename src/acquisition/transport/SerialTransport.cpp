#include "acquisition/transport/SerialTransport.h"

#include <QFileInfo>
#include <QSerialPort>

namespace {

// The write limit of a request frame.
constexpr int WriteTimeoutMs = 250;

QSerialPort::Parity toQtParity(uint8_t code)
{
    switch (code) {
    case 1: return QSerialPort::OddParity;
    case 2: return QSerialPort::EvenParity;
    case 3: return QSerialPort::MarkParity;
    case 4: return QSerialPort::SpaceParity;
    default: return QSerialPort::NoParity;
    }
}

QSerialPort::StopBits toQtStopBits(uint8_t code)
{
    switch (code) {
    case 1: return QSerialPort::OneAndHalfStop;
    case 2: return QSerialPort::TwoStop;
    default: return QSerialPort::OneStop;
    }
}

} // namespace

SerialTransport::SerialTransport() = default;
SerialTransport::~SerialTransport() = default;

void SerialTransport::configure(const SerialSettings &newSettings)
{
    settings = newSettings;
}

QString SerialTransport::deviceLocation(const QString &portName)
{
    if (portName.contains(QLatin1Char('/')))
        return QFileInfo(portName).absoluteFilePath();
    return portName;
}

QString SerialTransport::openProblem(const QString &portName, const QString &inUseText)
{
    // QSerialPort takes the port's lock file and TIOCEXCL (Unix) or opens without
    // sharing (Windows), so a port held by another program fails here.
    QSerialPort probe;
    probe.setPortName(deviceLocation(portName));
    if (probe.open(QIODevice::ReadWrite)) {
        probe.close();
        return QString();
    }
    if (probe.error() == QSerialPort::DeviceNotFoundError)
        return portName + QStringLiteral(" does not exist!");
    return portName + inUseText;
}

bool SerialTransport::open(const InterruptTest &)
{
    close();
    port = std::make_unique<QSerialPort>();
    port->setPortName(deviceLocation(settings.portName));
    if (!port->open(QIODevice::ReadWrite) || !applySettings()) {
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

bool SerialTransport::applySettings()
{
    if (!port->setBaudRate(static_cast<qint32>(settings.baudRate))
        || !port->setDataBits(static_cast<QSerialPort::DataBits>(settings.byteSize))
        || !port->setParity(toQtParity(settings.parity))
        || !port->setFlowControl(QSerialPort::NoFlowControl))
        return false;
    // One and a half stop bits exist only with five data bits on most drivers.
    if (!port->setStopBits(toQtStopBits(settings.stopBits))) {
        port->clearError();
        if (!port->setStopBits(QSerialPort::OneStop))
            return false;
    }
    return true;
}

void SerialTransport::close()
{
    if (port)
        port->close();
    port.reset();
}

bool SerialTransport::isConnected()
{
    // A device that went away (an adapter unplugged) leaves the port open, but
    // every read and write fails with a resource error from then on.
    return port && port->isOpen() && port->error() != QSerialPort::ResourceError;
}

bool SerialTransport::write(const QByteArray &frame)
{
    if (!isConnected())
        return false;
    if (port->write(frame) != frame.size())
        return false;
    while (port->bytesToWrite() > 0) {
        if (!port->waitForBytesWritten(WriteTimeoutMs))
            return false;
    }
    return true;
}

int64_t SerialTransport::bytesAvailable()
{
    if (!isConnected())
        return 0;
    port->waitForReadyRead(0);
    return port->bytesAvailable();
}

QByteArray SerialTransport::read(int64_t maxBytes)
{
    if (!isConnected())
        return {};
    return port->read(maxBytes);
}

void SerialTransport::discardInput()
{
    if (!isConnected())
        return;
    port->readAll();
    port->clear(QSerialPort::Input);
}

QByteArray SerialTransport::peek(int64_t maxBytes)
{
    if (!isConnected())
        return {};
    return port->peek(maxBytes);
}

bool SerialTransport::waitForInput(const QDeadlineTimer &deadline)
{
    if (!isConnected())
        return false;
    return port->waitForReadyRead(waitMsUntil(deadline));
}
