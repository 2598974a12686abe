#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One channel of the reference client: read every intervalMs, first at startMs
// after the client connected.
struct ReferenceChannel {
    uint32_t intervalMs = 0;
    uint32_t startMs = 0;
};

// A plain libmodbus client with an absolute schedule, the yardstick the port
// worker is measured against. Channel c reads holding register c (modulo 10)
// from its start on, with the port worker's rule: the n-th read is due at its
// first read + n x interval, a read that could not be made in time is made once
// and the next is the next grid point after it. The read due earliest goes first
// (channel order among those due together) on one connection; between reads
// the client sleeps until the next due time (clock_nanosleep, TIMER_ABSTIME).
// Returns per channel the start of every read in milliseconds of the steady
// clock; empty when the node cannot be reached.
std::vector<std::vector<double>> runReferenceClient(const std::string &host, int port,
                                                    const std::vector<ReferenceChannel> &channels, double seconds);
