#include "acquisition/modbus/ModbusCheck.h"

uint16_t crc16(const uint8_t *data, int length)
{
    uint16_t crc = 0xFFFF;
    for (int i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

uint8_t lrc(const uint8_t *data, int length)
{
    uint8_t sum = 0;
    for (int i = 0; i < length; ++i)
        sum = uint8_t(sum + data[i]);
    return uint8_t(-sum);
}

int32_t makeRequestCheck(const ChannelSlot &slot, SerialProtocol protocol)
{
    // A negative write value enters as its 16-bit two's complement.
    const uint16_t offset = uint16_t(slot.offset);
    const uint16_t quantity = uint16_t(slot.quantity);
    const uint8_t request[6] = {slot.slaveId, functionCode(slot.function), uint8_t(offset >> 8),
                                uint8_t(offset), uint8_t(quantity >> 8), uint8_t(quantity)};
    if (protocol == SerialProtocol::Ascii)
        return lrc(request, 6);
    return crc16(request, 6);
}
