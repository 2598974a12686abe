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

// The silence a line keeps between two frames, in microseconds: 3.5 character
// times (start bit, data bits, parity, stop bits), and 1750 us above 19200 baud
// (Modbus over Serial Line V1.02, 2.5.1.1).
inline int64_t frameSilenceMicroseconds(const SerialSettings &settings)
{
    if (settings.baudRate > 19200)
        return 1750;
    if (settings.baudRate == 0)
        return 0;
    // Stop bits in halves: code 0 one, 1 one and a half, 2 two.
    const int64_t halfStopBits = settings.stopBits == 1 ? 3 : settings.stopBits == 2 ? 4 : 2;
    const int64_t halfBits = 2 * (1 + int64_t(settings.byteSize) + (settings.parity != 0 ? 1 : 0)) + halfStopBits;
    // 3.5 characters = 7 half characters; halfBits / 2 bits per character.
    return (7 * halfBits * 1'000'000 / 4 + settings.baudRate - 1) / settings.baudRate;
}
