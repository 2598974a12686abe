#pragma once

#include "service/StoredChannelLoader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class PortRegistry;

// Brings a running registry in line with the base folder once conf.ini or
// channel files changed: channels no longer stored are stopped, new ones
// started, edited ones (their channel file or their port's "Set" list changed)
// stopped and started again as at start-up. Every other channel polls on: its
// worker is only held between two polls while a neighbour stops, and its
// pending lines stay with it; new slots are filled while they are inactive. Stopped channels write out what they hold.
// A channel whose file no longer loads keeps running as it was; a conf.ini that
// cannot be read changes nothing.
class ChannelReload {
public:
    explicit ChannelReload(PortRegistry &registry);

    // What runs now: the channels the start-up loading registered.
    void takeLoaded(const QList<LoadedChannel> &channels);

    struct Changes {
        QStringList started, stopped, restarted;
        // What the configuration read now could not load, as at start-up.
        QStringList problems;
    };
    Changes reload();

private:
    struct Running {
        ChannelPosition position;
        QString portId;
        ChannelFileFields fields;
    };
    struct Plan {
        QStringList stop;
        QList<LoadedChannel> start;
        QStringList ports;            // live ports whose slots change
        QStringList resetPorts;       // of those, ports whose settings change
    };

    Plan plan(const StoredChannelLoader &wanted, const PortRegistry &scratch) const;
    void stopChannel(const QString &name);

    PortRegistry &registry;
    QHash<QString, Running> running;
    QHash<QString, QStringList> portSettings; // the "Set" list each port runs with
};
