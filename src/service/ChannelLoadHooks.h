#pragma once

#include "acquisition/polling/ChannelPosition.h"
#include "config/datalog/DataLogReader.h"

#include <vector>

struct ChannelFileFields;
struct ChannelSlot;
struct RegisteredChannel;
struct StartupOptions;

// What a program shows of the loading of stored channels, beside the engine's
// own work: the desktop program's splash, windows and curves. Every step has a
// default that does nothing, so a program without windows needs none of them.
class ChannelLoadHooks {
public:
    virtual ~ChannelLoadHooks() = default;

    // DEVICES was read and lists portSteps - 1 ports; options as stored now.
    virtual void loadingBegins(const StartupOptions & /*options*/, int /*portSteps*/) {}
    // The port at deviceIndex has its channel list read: channelSteps steps follow.
    virtual void portBegins(int /*deviceIndex*/, int /*portSteps*/, int /*channelSteps*/) {}
    virtual void channelStep(int /*done*/, int /*steps*/) {}
    // After every channel and every port whose list was read.
    virtual void pause() {}
    // The channel has its slot, not yet active.
    virtual void channelRegistered(const RegisteredChannel & /*channel*/, const ChannelFileFields & /*fields*/) {}
    // Which value texts the data logs of the channel are to be read with.
    virtual DataLogPoints::Texts logTexts(const ChannelSlot & /*slot*/) const { return DataLogPoints::Texts::Dropped; }
    // The channel's logging goes on after `files`, the data logs of its folder.
    virtual void channelResumed(ChannelPosition /*position*/, const std::vector<DataLogPoints> & /*files*/,
                                bool /*graphStartup*/)
    {
    }
    // Every loaded channel is active and every port was opened.
    virtual void portsOpened() {}
    // The last step before the loading counts as done.
    virtual void loadingEnds() {}
};
