#pragma once

#include <QStringList>

#include <functional>

class PortRegistry;
class PortWorker;
struct ChannelSlot;

// The end of a run, for every program that runs the engine: every channel
// stopped with what its logs hold written out, and every port worker ended.
// Touches no conf.ini and no channel file.
class ChannelShutdown {
public:
    explicit ChannelShutdown(PortRegistry &registry);

    // Clears active of every channel, waits until no poll that began before is
    // still running, then writes out what each data log and error log holds
    // (also of a port whose connection is lost). Adds no record. Returns the
    // channels whose lines could not be written, one line each.
    QStringList stopAndFlush();
    // Writes out what every channel holds, and from then on each value at once;
    // the channels keep running.
    void flushPending();
    // Ends every port worker and releases its port.
    void stopWorkers();

    // The slots of every channel, with their workers.
    void forEachChannel(const std::function<void(PortWorker &, ChannelSlot &)> &visit);

private:
    PortRegistry &registry;
};

// Waits, at most boundMs, until each worker has been seen between two polls:
// a poll that passed its active test just before a stop may still add a line,
// and once its worker was seen between polls none can.
void waitUntilBetweenPolls(const QList<PortWorker *> &workers, int boundMs);

// How long a poll of the slot can take at most, with a margin: its response
// time and time-out.
int pollBoundMs(const ChannelSlot &slot);
