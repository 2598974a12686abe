#include "acquisition/modbus/ExceptionText.h"

QString exceptionText(uint8_t code)
{
    switch (code) {
    case 1: return QStringLiteral("ILLEGAL FUNCTION");
    case 2: return QStringLiteral("ILLEGAL DATA ADDRESS");
    case 3: return QStringLiteral("ILLEGAL DATA VALUE");
    case 4: return QStringLiteral("SERVER DEVICE FAILURE");
    case 5: return QStringLiteral("ACKNOWLEDGE");
    case 6: return QStringLiteral("SERVER DEVICE BUSY");
    case 8: return QStringLiteral("MEMORY PARITY ERROR");
    default: return QStringLiteral("EXCEPTION CODE ") + QString::number(code);
    }
}
