#pragma once

#include <cstdint>

// What the running process holds, read from /proc/self (zero where that is missing).
struct ProcessFigures {
    int64_t residentKiB = 0;
    int openDescriptors = 0;
    int threads = 0;
};

ProcessFigures currentProcessFigures();
