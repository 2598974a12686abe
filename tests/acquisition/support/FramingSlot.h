#pragma once

#include "acquisition/modbus/ParseResult.h"
#include "acquisition/polling/ChannelSlot.h"
#include "config/ProtocolWords.h"
#include "tests/acquisition/support/ParseRecorder.h"

#include <QByteArray>

// The function of a Modbus function code and the value type of a stored
// IOType number, as the test tables give them (WriteTypeColumn for the
// register write, which has no stored number); a number that names none ends
// the test program.
constexpr int WriteTypeColumn = -1;
ModbusFunction functionOfCode(int code);
ValueType valueTypeOf(int number);

// Sets only the request fields of the slot (not its request check).
void fillRequestSlot(ChannelSlot &slot, int slave, ModbusFunction function, int offset, int quantity);

// Channel "Flow" on slave 1 the way a channel start fills it for the framing:
// the registers of the type (two for the write), the answer length of a
// good reply (the write echo for the write) and, on the serial framings, the
// request check.
void fillFramingSlot(ChannelSlot &slot, FramingKind framing, ModbusFunction function, ValueType ioType,
                     int offset = 0);

// The framing's request (the Modbus TCP one counts the transaction on).
QByteArray buildRequest(FramingKind framing, ChannelSlot &slot);

// The framing's judgement of rx, taken by the worker's bookkeeping as a poll
// takes it: the recorder's counter counts, the panel texts are recorded, the
// slot's writeDone follows.
ParseResult parseResponse(FramingKind framing, ChannelSlot &slot, const QByteArray &rx, ParseRecorder &report);
