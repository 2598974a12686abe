/*
 * Turns an exception code into its status text in two steps: a code that exceptionFromCode
 * recognises gets its fixed name, and one it does not falls through to a text with the number.
 */
#include "acquisition/modbus/ExceptionText.h"

#include "config/ProtocolWords.h"

QString exceptionText(uint8_t code)
{
    if (const std::optional<ModbusException> exception = exceptionFromCode(code)) {
        switch (*exception) {
        case ModbusException::IllegalFunction: return QStringLiteral("ILLEGAL FUNCTION");
        case ModbusException::IllegalDataAddress: return QStringLiteral("ILLEGAL DATA ADDRESS");
        case ModbusException::IllegalDataValue: return QStringLiteral("ILLEGAL DATA VALUE");
        case ModbusException::ServerDeviceFailure: return QStringLiteral("SERVER DEVICE FAILURE");
        case ModbusException::Acknowledge: return QStringLiteral("ACKNOWLEDGE");
        case ModbusException::ServerDeviceBusy: return QStringLiteral("SERVER DEVICE BUSY");
        case ModbusException::MemoryParityError: return QStringLiteral("MEMORY PARITY ERROR");
        }
    }
    // The number is written in decimal: an unrecognised 0xC8 reads "EXCEPTION CODE 200".
    return QStringLiteral("EXCEPTION CODE ") + QString::number(code);
}
