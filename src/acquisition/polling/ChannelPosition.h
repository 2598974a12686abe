#pragma once

#include <QHashFunctions>

// Where a channel lives in the engine: the index of its port in the registry and
// its slot on that port's worker. The default names no channel.
struct ChannelPosition {
    int port = -1;
    int slot = -1;

    bool operator==(const ChannelPosition &other) const = default;
};

inline size_t qHash(ChannelPosition position, size_t seed = 0) noexcept
{
    return qHashMulti(seed, position.port, position.slot);
}
