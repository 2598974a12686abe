#pragma once

#include "acquisition/polling/ChannelPosition.h"
#include "config/datalog/DataLogReader.h"

#include <vector>

class PortRegistry;

// Where a stored channel that was just registered goes on from the run before:
// the windows of the other channels its Series list names also draw it (names
// not registered are skipped), logging resumes in its last numbered folder with
// the file after the existing ones, and the running number after the lines they
// hold (from 0 when graphStartup is set: the channel's own curve then starts
// empty, and the number counts the lines on it). Returns the data logs of that
// folder as read, oldest first, with their value texts as `texts` asks.
std::vector<DataLogPoints> resumeChannelLog(PortRegistry &registry, ChannelPosition position, bool graphStartup,
                                            DataLogPoints::Texts texts = DataLogPoints::Texts::Dropped);
