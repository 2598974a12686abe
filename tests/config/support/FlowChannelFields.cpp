#include "tests/config/support/FlowChannelFields.h"

ChannelFileFields flowChannelFields()
{
    ChannelFileFields f;
    f.channelName = QStringLiteral("Flow");
    f.groupName = QStringLiteral("Plant");
    f.readInterval = QStringLiteral("1");
    f.responseTime = QStringLiteral("50");
    f.timeOut = QStringLiteral("500");
    f.commType = 0;
    f.comPort = QStringLiteral("COM3");
    f.slaveId = QStringLiteral("1");
    f.function = 1;
    f.offset = QStringLiteral("10");
    f.ioType = 0;
    f.newFileInterval = QStringLiteral("60");
    f.newFolderInterval = QStringLiteral("24");
    return f;
}
