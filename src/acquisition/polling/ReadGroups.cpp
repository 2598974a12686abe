#include "acquisition/polling/ReadGroups.h"

#include <algorithm>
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
    const int32_t registers = std::clamp(registerLimit, int32_t(1), MaxRegistersPerRead);
    if (function == ModbusFunction::ReadCoils)
        return std::min(registers * 16, MaxCoilsPerRead);
    return registers;
}

bool isCombinable(const ChannelRead &read)
{
    const bool reads = read.function == ModbusFunction::ReadCoils ||
                       read.function == ModbusFunction::ReadHoldingRegisters ||
                       read.function == ModbusFunction::ReadInputRegisters;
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
            const int32_t end = std::max(group.start + group.count, read.offset + read.count);
            if (end - group.start <= limit) {
                group.count = end - group.start;
                group.members << read.slot;
                previous = &read;
                continue;
            }
        }
        groups << groupOf(read);
        previous = &read;
    }
    groups << alone;

    // The order of the reads decides which request goes first.
    const auto firstPosition = [&reads](const ReadGroup &group) {
        return std::find_if(reads.cbegin(), reads.cend(),
                            [&group](const ChannelRead &read) { return group.members.contains(read.slot); }) -
               reads.cbegin();
    };
    std::stable_sort(groups.begin(), groups.end(), [&](const ReadGroup &a, const ReadGroup &b) {
        return firstPosition(a) < firstPosition(b);
    });
    return groups;
}
