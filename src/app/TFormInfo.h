#pragma once

#include <QMetaType>
#include <QString>

#include <cstdint>

// What a channel node of the groups tree knows about its channel.
struct TFormInfo {
    int32_t SlotIndex = 0;
    int32_t PortIndex = 0;
    QString ChannelName;
};

Q_DECLARE_METATYPE(TFormInfo)
