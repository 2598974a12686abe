#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A plain libmodbus client with an absolute schedule, the yardstick the port
// worker is measured against: channel c reads one holding register every
// intervalsMs[c]; its n-th read is due at start + n x interval; the read due
// earliest goes first (channel order among those due together) on one
// connection, and between reads the client sleeps
// until the next due time (clock_nanosleep, TIMER_ABSTIME). Returns per channel
// the start of every read in milliseconds of the steady clock; empty when the
// node cannot be reached.
std::vector<std::vector<double>> runReferenceClient(const std::string &host, int port,
                                                    const std::vector<uint32_t> &intervalsMs, double seconds);
