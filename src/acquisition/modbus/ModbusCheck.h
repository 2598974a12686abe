#pragma once

#include "acquisition/polling/ChannelSlot.h"

#include <QByteArray>

#include <cstdint>

// Modbus RTU CRC-16 (polynomial 0xA001 reflected, initial value 0xFFFF, no final XOR).
// The low byte goes on the wire first.
uint16_t crc16(const uint8_t *data, int length);

// Modbus ASCII longitudinal redundancy check: two's complement of the byte sum.
uint8_t lrc(const uint8_t *data, int length);

// The slot's request without framing: slave, function, offset, and the
// quantity (or a single write's value); a multiple-register write adds the
// byte count and its registers (Application Protocol V1.1b3, 6.12).
QByteArray requestBody(const ChannelSlot &slot);

// The check of the slot's request body as it is kept in requestCheck: the LRC
// for ASCII frames, the CRC-16 for RTU frames.
int32_t makeRequestCheck(const ChannelSlot &slot, SerialProtocol protocol);

// Whether a write's answer (function, address, value or count: 5 bytes) repeats
// what the slot's request asked for.
bool repeatsWriteRequest(const ChannelSlot &slot, const uint8_t answer[5]);
