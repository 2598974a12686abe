/*
 * Measures peak memory in a child process, so that earlier work in the parent does not count. The
 * child notes its resident size, does the work and calls printPeak; the parent parses that one
 * line.
 */
#include "bench/ProcessMemory.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QProcess>

#include <cstdio>

qint64 processStatusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // From a line such as "VmHWM:   1234 kB" this takes the first word after the field name, here
    // 1234.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

double childPeakBytesPerPoint(const QStringList &arguments, double &peakMb)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--peak")} + arguments);
    if (!child.waitForFinished(900000) || child.exitCode() != 0)
        qFatal("the memory measurement did not run");
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    const double before = fields.value(0).toDouble(), peak = fields.value(1).toDouble(),
                 points = fields.value(2).toDouble();
    peakMb = peak / 1024;
    // Both sizes are in kB: growing from 100000 to 140000 kB over 1000000 points gives 40.96 bytes
    // a point.
    return points > 0 ? (peak - before) * 1024 / points : 0;
}

void printPeak(qint64 residentKbBefore, qint64 points)
{
    std::printf("%lld %lld %lld\n", residentKbBefore, processStatusKb("VmHWM:"), points);
}

void resetPeakMemory()
{
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
}
