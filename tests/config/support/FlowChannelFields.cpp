#include "FlowChannelFields.h"

ChannelFileFields FlowChannelFields()
{
    ChannelFileFields f;
    f.ChannelName = QStringLiteral("Flow");
    f.GroupName = QStringLiteral("Plant");
    f.ReadInterval = QStringLiteral("1");
    f.ResponseTime = QStringLiteral("50");
    f.TimeOut = QStringLiteral("500");
    f.CommType = 0;
    f.ComPort = QStringLiteral("COM3");
    f.SlaveId = QStringLiteral("1");
    f.Function = 1;
    f.Offset = QStringLiteral("10");
    f.IOType = 0;
    f.NewFileInterval = QStringLiteral("60");
    f.NewFolderInterval = QStringLiteral("24");
    return f;
}
