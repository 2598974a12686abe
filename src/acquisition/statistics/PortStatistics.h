#pragma once

#include "acquisition/modbus/ParseResult.h"
#include "acquisition/statistics/ExchangeCounters.h"
#include "acquisition/transport/SerialSettings.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

// The counters of one port, per slave: its worker notes each exchange on the
// wire, the GUI thread takes snapshots and resets them. One short lock guards
// them; a note costs a few additions. Times are the engine's monotonic counter
// in microseconds (MonotonicClock), handed in by the callers. A slave's counters are made when it is
// first asked and stay the same size however long the port runs.
class PortStatistics {
public:
    struct SlaveCounters {
        uint8_t slaveId = 0;
        ExchangeCounters counters;
    };
    struct Snapshot {
        int64_t takenAt = 0;      // monotonic counter (µs)
        int64_t countingSince = 0; // the last reset, or when counting began
        uint64_t resets = 0;      // how many resets came before this snapshot
        bool serialLine = false;  // the port is a serial line: the wire time means something
        QList<SlaveCounters> slaves; // in slave id order, only those asked
        ExchangeCounters total() const;
    };

    // Counting begins at `now` (the engine's monotonic counter, µs).
    explicit PortStatistics(int64_t now);

    // The line the next exchanges go over: a serial line's settings, or nothing
    // for a network connection. Told by the worker when it opens the port.
    void setSerialLine(const std::optional<SerialSettings> &line);
    // One request sent to the slave and what came of it: `answer` is the answer
    // the worker took for it (an adapter's echo of the request already left out),
    // responseMicros from the end of the sending to the answer taken.
    void noteExchange(uint8_t slaveId, const QByteArray &request, const QByteArray &answer, ParseStatus status,
                      int64_t responseMicros);

    // The counts as they stand at `now`.
    Snapshot snapshot(int64_t now) const;
    // Forgets every count; counting begins again at `now`.
    void reset(int64_t now);

private:
    mutable QMutex lock;
    std::array<std::unique_ptr<ExchangeCounters>, 256> slaves;
    std::optional<SerialSettings> serialLine;
    int64_t countingSince;
    uint64_t resets = 0;
};
