#pragma once

#include <QString>

#include <cstdint>

// Serial line parameters with the codes the port settings store:
// Parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stopBits 0 one, 1 one and a
// half, 2 two.
struct SerialSettings {
    QString portName = QStringLiteral("COM1");
    uint32_t baudRate = 9600;
    uint8_t byteSize = 8;
    uint8_t parity = 0;
    uint8_t stopBits = 1;
};
