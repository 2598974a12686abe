#pragma once

#include "config/PortCombining.h"
#include "config/ProtocolWords.h"

#include <QList>

#include <cstdint>

// Which channels of a combining port are read with one request: the grouping
// is a function of the channels' reads alone, so it is tested without a port.

// One channel's read as the grouping sees it: its slot, what it asks for and
// the span of registers (or coils) it needs.
struct ChannelRead {
    int slot = 0;
    uint8_t slaveId = 0;
    ModbusFunction function = ModbusFunction::ReadHoldingRegisters;
    uint64_t intervalMs = 0;
    int32_t offset = 0;
    int32_t count = 1;
};

// Channels read with one request: from `start`, `count` registers (or coils),
// with its members, the slots whose spans lie inside, in the order of their offsets.
struct ReadGroup {
    uint8_t slaveId = 0;
    ModbusFunction function = ModbusFunction::ReadHoldingRegisters;
    int32_t start = 0;
    int32_t count = 0;
    QList<int> members;
};

// The most a combined request of the function asks for under a limit of
// `registerLimit` registers: that many registers, or the coils the same number of
// register words carries (16 per register), each within the protocol's bound.
int32_t combinedReadLimit(ModbusFunction function, int32_t registerLimit);

// Whether a channel's read may share a request at all: a read function and a
// span inside the 16-bit address range.
bool isCombinable(const ChannelRead &read);

// Groups the reads: channels of the same slave, function and interval whose spans
// lie within the limit from the group's first address to its last, holes between
// them included, share a group; every other read is a group of its own. Groups come
// in the order in which their first members come in `reads`.
QList<ReadGroup> groupReads(const QList<ChannelRead> &reads, int32_t registerLimit);
