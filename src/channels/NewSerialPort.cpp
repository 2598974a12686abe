/*
 * Registers a serial port and, when that succeeds, gives its worker 9600 baud, 8 data bits, no
 * parity and one stop bit; a negative index is passed on.
 */
#include "channels/NewSerialPort.h"

#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"

int registerNewSerialPort(PortRegistry &registry, const QString &portName)
{
    const int index = registry.registerPort(portName);
    if (PortWorker *thread = index >= 0 ? registry.worker(index) : nullptr) {
        thread->setBaudRate(9600);
        thread->setByteSize(8);
        thread->setParity(0);
        thread->setStopBits(0); // one stop bit
    }
    return index;
}
