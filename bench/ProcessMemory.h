#pragma once

#include <QStringList>
#include <QtGlobal>

// The memory figures the kernel keeps of this process (/proc/self/status), for
// the benchmarks that measure a peak in a process of their own.

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"), 0 when it cannot be read.
qint64 processStatusKb(const char *field);

// A peak measured in a process of its own: this benchmark again, started with
// "--peak" and `arguments`, which prints "<resident kB before> <peak kB> <points>"
// (printPeak). The bytes a point beyond what the process held before; peakMb is its peak.
double childPeakBytesPerPoint(const QStringList &arguments, double &peakMb);
// What the child prints, from the resident memory before the work and the points it kept.
void printPeak(qint64 residentKbBefore, qint64 points);
// Starts the peak ("VmHWM:") afresh from what the process holds now.
void resetPeakMemory();
