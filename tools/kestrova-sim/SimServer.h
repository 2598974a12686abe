#pragma once

#include "tools/kestrova-sim/SimOptions.h"

#include <csignal>

// Serves the plant over Modbus TCP (several clients at once) or Modbus RTU until
// stopRequested becomes non-zero. Returns the process exit code.
int runSimServer(const SimOptions &options, const volatile std::sig_atomic_t &stopRequested);
