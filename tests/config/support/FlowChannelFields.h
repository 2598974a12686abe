#pragma once

#include "config/ChannelFile.h"

// Channel "Flow" of group "Plant" on COM3, slave 1, offset 10, read every
// second: every field a channel needs, and none of the optional ones.
ChannelFileFields flowChannelFields();
