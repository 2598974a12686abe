#pragma once

#include <QString>

#include <cstdint>

// Serial line parameters with the codes the port settings store:
// Parity 0 none, 1 odd, 2 even, 3 mark, 4 space; StopBits 0 one, 1 one and a
// half, 2 two.
struct TSerialSettings {
    QString PortName = QStringLiteral("COM1");
    uint32_t BaudRate = 9600;
    uint8_t ByteSize = 8;
    uint8_t Parity = 0;
    uint8_t StopBits = 1;
};
