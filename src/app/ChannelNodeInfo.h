#pragma once

#include "acquisition/polling/ChannelPosition.h"

#include <QMetaType>
#include <QString>

// What a channel node of the groups tree knows about its channel.
struct ChannelNodeInfo {
    ChannelPosition position;
    QString channelName;
};

Q_DECLARE_METATYPE(ChannelNodeInfo)
