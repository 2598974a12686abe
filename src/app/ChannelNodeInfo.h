#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>

// What a channel node of the groups tree knows about its channel.
struct ChannelNodeInfo {
    int32_t slotIndex = 0;
    int32_t portIndex = 0;
    QString channelName;
};

Q_DECLARE_METATYPE(ChannelNodeInfo)
