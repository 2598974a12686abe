#include "bench/ReferenceClient.h"

#include <modbus/modbus.h>

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace {

int64_t nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void sleepUntilNs(int64_t due)
{
    const timespec at{time_t(due / 1'000'000'000), long(due % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
}

} // namespace

std::vector<std::vector<double>> runReferenceClient(const std::string &host, int port,
                                                    const std::vector<ReferenceChannel> &channels, double seconds)
{
    modbus_t *ctx = modbus_new_tcp(host.c_str(), port);
    if (!ctx)
        return {};
    modbus_set_response_timeout(ctx, 0, 200000);
    if (modbus_connect(ctx) < 0) {
        modbus_free(ctx);
        return {};
    }

    const size_t count = channels.size();
    std::vector<std::vector<double>> starts(count);
    const int64_t begin = nowNs();
    const int64_t end = begin + int64_t(seconds * 1e9);
    std::vector<int64_t> due(count);
    for (size_t c = 0; c < count; ++c)
        due[c] = begin + int64_t(channels[c].startMs) * 1'000'000;
    for (;;) {
        // The channel due earliest; channel order among those due together.
        const int64_t now = nowNs();
        if (now >= end)
            break;
        size_t chosen = 0;
        for (size_t c = 1; c < count; ++c) {
            if (due[c] < due[chosen])
                chosen = c;
        }
        if (due[chosen] > now) {
            sleepUntilNs(std::min(due[chosen], end));
            continue;
        }
        const int64_t start = nowNs();
        uint16_t value = 0;
        modbus_read_registers(ctx, int(chosen % 10), 1, &value);
        const bool first = starts[chosen].empty();
        starts[chosen].push_back(double(start) / 1e6);
        // The grid starts at the first read; the next point after this read, missed points dropped.
        const int64_t period = int64_t(channels[chosen].intervalMs) * 1'000'000;
        due[chosen] = (first ? start : due[chosen]) + period;
        if (due[chosen] <= start && period > 0)
            due[chosen] += ((start - due[chosen]) / period + 1) * period;
    }
    modbus_close(ctx);
    modbus_free(ctx);
    return starts;
}
