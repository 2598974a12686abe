#pragma once

#include <QString>

#include <cstdint>

// The stored texts of one channel, exactly as the channel dialog shows them.
// List fields hold the selected index, -1 for no selection.
struct ChannelFileFields {
    QString channelName;
    QString groupName;
    QString readInterval; // seconds, with the decimal separator it was typed with
    QString responseTime;
    QString timeOut;
    int commType = 0; // the stored number of a CommType (config/ProtocolWords.h)
    QString comPort;  // serial port name, or the node text as typed
    QString slaveId;
    int function = 0; // the function list index (functionFromListIndex)
    QString offset;
    int ioType = 0; // the stored number of a ValueType
    bool byteSwap = false; // the two bytes of each register swapped
    QString directory;
    uint32_t pointColor = 0x0000FF;      // red
    uint32_t backgroundColor = 0x000000; // black
    uint32_t gridColor = 0x008000;       // green
    uint32_t axisColor = 0x00FFFF;       // yellow
    int decimalsIndex = 0;
    QString newFileInterval;   // minutes
    QString newFolderInterval; // hours
    QString titleName;
    bool logOnlyChanges = false;
    // Scaling to engineering units (config/ValueScaling.h), '.' as the decimal
    // point; empty texts for the defaults (scale 1, offset 0, no unit).
    QString scale;
    QString scaleOffset;
    QString unit;

    bool operator==(const ChannelFileFields &other) const = default;
};

// Key of the list of channels whose graph windows also draw this channel.
inline const QString ChannelSeriesKey = QStringLiteral("Series");

// Writes the channel's keys into the file (other keys stay in place). An
// empty text removes its key. Creates the file, and its folder when that one
// folder is missing (never its parents). False when nothing could be written.
bool saveChannelFile(const QString &path, const ChannelFileFields &fields);

struct ChannelFileLoad {
    ChannelFileFields fields;
    // False when the file could not be read; fields are then the defaults.
    bool loaded = false;
    // Operator-readable text for a missing or malformed colour key, naming
    // the key; that colour keeps its default and every other field is loaded.
    QString error;
};

// Reads a channel file the way the channel dialog takes it over: missing
// texts stay empty, commType and list indexes default to 0, newFileInterval
// to 60 and newFolderInterval to 24 when missing or not numeric.
ChannelFileLoad loadChannelFile(const QString &path);
