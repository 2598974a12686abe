#pragma once

#include "acquisition/polling/ChannelSlot.h"

#include <cstdint>

// Modbus RTU CRC-16 (polynomial 0xA001 reflected, initial value 0xFFFF, no final XOR).
// The low byte goes on the wire first.
uint16_t crc16(const uint8_t *data, int length);

// Modbus ASCII longitudinal redundancy check: two's complement of the byte sum.
uint8_t lrc(const uint8_t *data, int length);

// The check of the slot's request (slave, function, offset, quantity) as it is
// kept in requestCheck: the LRC for ASCII frames, the CRC-16 for RTU frames.
int32_t makeRequestCheck(const ChannelSlot &slot, SerialProtocol protocol);
