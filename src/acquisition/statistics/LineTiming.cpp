/*
 * Works out the bits a character takes and, from them and the baud rate, the time on the wire.
 */
#include "acquisition/statistics/LineTiming.h"

#include <cmath>

double bitsPerCharacter(const SerialSettings &settings)
{
    const double parityBits = settings.parity == 0 ? 0.0 : 1.0;
    double stopBits = 1.0;
    // The stored value 1 means one and a half stop bits, not one.
    if (settings.stopBits == 2)
        stopBits = 2.0;
    else if (settings.stopBits == 1 && settings.byteSize == 5)
        stopBits = 1.5;
    return 1.0 + double(settings.byteSize) + parityBits + stopBits;
}

uint64_t wireNanoseconds(const SerialSettings &settings, uint64_t characters)
{
    if (settings.baudRate == 0)
        return 0;
    // At ten bits a character and 9600 baud, 8 characters are 80 bits, which rounds to 8333333 ns.
    return uint64_t(std::llround(double(characters) * bitsPerCharacter(settings) * 1e9 / double(settings.baudRate)));
}
