/*
 * Sorts the combinable reads so that those that may share a request stand next to each other, then
 * merges neighbours in one pass while the joint span stays within the limit. Reads that cannot be
 * combined skip the pass and become groups of one. A last sort replaces the address order with the
 * caller's order.
 */
#include "acquisition/polling/ReadGroups.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <tuple>

namespace {

constexpr int32_t AddressCount = 65536;

ReadGroup groupOf(const ChannelRead &read)
{
    return ReadGroup{read.slaveId, read.function, read.offset, read.count, {read.slot}};
}

bool sameRequestKind(const ChannelRead &a, const ChannelRead &b)
{
    return a.slaveId == b.slaveId && a.function == b.function && a.intervalMs == b.intervalMs;
}

} // namespace

int32_t combinedReadLimit(ModbusFunction function, int32_t registerLimit)
{
    // A limit of zero or less counts as 1, so a request never asks for nothing. For bits, a limit
    // of 10 allows 160, unless MaxCoilsPerRead is lower.
    const int32_t registers = std::clamp(registerLimit, int32_t(1), MaxRegistersPerRead);
    if (readsBits(function))
        return std::min(registers * 16, MaxCoilsPerRead);
    return registers;
}

bool isCombinable(const ChannelRead &read)
{
    const bool reads = readsBits(read.function) || read.function == ModbusFunction::ReadHoldingRegisters ||
                       read.function == ModbusFunction::ReadInputRegisters;
    // The end is exclusive: offset 65535 with count 1 just fits, with count 2 it does not.
    return reads && read.count > 0 && read.offset >= 0 && read.offset + read.count <= AddressCount;
}

QList<ReadGroup> groupReads(const QList<ChannelRead> &reads, int32_t registerLimit)
{
    QList<ChannelRead> sorted;
    QList<ReadGroup> alone;
    for (const ChannelRead &read : reads) {
        if (isCombinable(read))
            sorted << read;
        else
            alone << groupOf(read);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const ChannelRead &a, const ChannelRead &b) {
        return std::tie(a.slaveId, a.function, a.intervalMs, a.offset) <
               std::tie(b.slaveId, b.function, b.intervalMs, b.offset);
    });

    QList<ReadGroup> groups;
    const ChannelRead *previous = nullptr;
    for (const ChannelRead &read : std::as_const(sorted)) {
        const int32_t limit = combinedReadLimit(read.function, registerLimit);
        if (previous && sameRequestKind(*previous, read)) {
            ReadGroup &group = groups.last();
            // A span inside the group must not shrink it: a group covering 0 to 9, joined by
            // offset 2 with count 3, still ends at 10.
            const int32_t end = std::max(group.start + group.count, read.offset + read.count);
            if (end - group.start <= limit) {
                group.count = end - group.start;
                group.members << read.slot;
                previous = &read;
                continue;
            }
        }
        // A read that is longer than the limit by itself also lands here and keeps its full count.
        groups << groupOf(read);
        previous = &read;
    }
    groups << alone;

    // The order of the reads decides which request goes first.
    QHash<int, qsizetype> position;
    // Walks backwards so that the earliest position wins when a slot occurs twice, as insert()
    // replaces.
    for (qsizetype i = reads.size() - 1; i >= 0; --i)
        position.insert(reads[i].slot, i);
    const auto firstPosition = [&position](const ReadGroup &group) {
        qsizetype first = std::numeric_limits<qsizetype>::max();
        for (const int slot : group.members)
            first = std::min(first, position.value(slot));
        return first;
    };
    std::stable_sort(groups.begin(), groups.end(), [&](const ReadGroup &a, const ReadGroup &b) {
        return firstPosition(a) < firstPosition(b);
    });
    return groups;
}
