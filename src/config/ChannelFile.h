#pragma once

#include <QString>

#include <cstdint>

// The stored texts of one channel, exactly as the channel dialog shows them.
// List fields hold the selected index, -1 for no selection.
struct ChannelFileFields {
    QString ChannelName;
    QString GroupName;
    QString ReadInterval; // seconds, with the decimal separator it was typed with
    QString ResponseTime;
    QString TimeOut;
    int CommType = 0; // 0 serial, 1 RTU frames over TCP, 2 Modbus TCP
    QString ComPort;  // serial port name, or the node text as typed
    QString SlaveId;
    int Function = 0; // 0 read coils, 1 holding registers, 2 input registers
    QString Offset;
    int IOType = 0;
    QString Directory;
    uint32_t PointColor = 0x0000FF;      // red
    uint32_t BackgroundColor = 0x000000; // black
    uint32_t GridColor = 0x008000;       // green
    uint32_t AxisColor = 0x00FFFF;       // yellow
    int FormatFloat = 0;
    QString NewFileInterval;   // minutes
    QString NewFolderInterval; // hours
    QString TitleName;
    bool LogOnlyChanges = false;

    bool operator==(const ChannelFileFields &other) const = default;
};

// Key of the list of channels whose graph windows also draw this channel.
inline const QString ChannelSeriesKey = QStringLiteral("Series");

// Writes the channel's keys into the file (other keys stay in place). An
// empty text removes its key. Creates the file, and its folder when that one
// folder is missing (never its parents). False when nothing could be written.
bool SaveChannelFile(const QString &path, const ChannelFileFields &fields);

struct ChannelFileLoad {
    ChannelFileFields Fields;
    // False when the file could not be read; Fields are then the defaults.
    bool Loaded = false;
    // Operator-readable text for a missing or malformed colour key, naming
    // the key; that colour keeps its default and every other field is loaded.
    QString Error;
};

// Reads a channel file the way the channel dialog takes it over: missing
// texts stay empty, CommType and list indexes default to 0, NewFileInterval
// to 60 and NewFolderInterval to 24 when missing or not numeric.
ChannelFileLoad LoadChannelFile(const QString &path);
