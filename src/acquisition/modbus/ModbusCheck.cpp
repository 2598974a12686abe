/*
 * Computes the two serial checksums and lays out the request bytes they cover. requestBody is the
 * common source for the stored check and for comparing a write's answer, so a change to its byte
 * order affects both.
 */
#include "acquisition/modbus/ModbusCheck.h"

uint16_t crc16(const uint8_t *data, int length)
{
    uint16_t crc = 0xFFFF;
    for (int i = 0; i < length; ++i) {
        crc ^= data[i];
        // Bits leave at the low end; the polynomial is folded in whenever a 1 drops out.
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
    // The bytes 01 and 03 sum to 4 and give 0xFC, which brings the total back to 0 modulo 256.
    return uint8_t(-sum);
}

QByteArray requestBody(const ChannelSlot &slot)
{
    // A negative write value goes out as its 16-bit two's complement.
    const uint16_t offset = uint16_t(slot.offset);
    const uint16_t quantity = uint16_t(slot.quantity);
    QByteArray body;
    body.reserve(7 + 2 * slot.writeRegisters.size());
    body += char(slot.slaveId);
    body += char(functionCode(slot.function));
    body += char(offset >> 8);
    body += char(offset);
    body += char(quantity >> 8);
    body += char(quantity);
    if (slot.function == ModbusFunction::WriteMultipleRegisters) {
        body += char(2 * slot.writeRegisters.size());
        for (const uint16_t word : slot.writeRegisters) {
            body += char(word >> 8);
            body += char(word);
        }
    }
    return body;
}

int32_t makeRequestCheck(const ChannelSlot &slot, SerialProtocol protocol)
{
    const QByteArray body = requestBody(slot);
    const auto *bytes = reinterpret_cast<const uint8_t *>(body.constData());
    if (protocol == SerialProtocol::Ascii)
        return lrc(bytes, int(body.size()));
    return crc16(bytes, int(body.size()));
}

bool repeatsWriteRequest(const ChannelSlot &slot, const uint8_t answer[5])
{
    const QByteArray body = requestBody(slot);
    // body[0] is the slave id, which the answer pointer has already passed, so body[1] to body[5]
    // are compared.
    for (int i = 0; i < 5; ++i) {
        if (answer[i] != uint8_t(body[1 + i]))
            return false;
    }
    return true;
}
