#pragma once

#include <QtGlobal>

// The memory figures the kernel keeps of this process (/proc/self/status), for
// the benchmarks that measure a peak in a process of their own.

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"), 0 when it cannot be read.
qint64 processStatusKb(const char *field);
