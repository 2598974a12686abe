/*
 * Generates data log files with made-up but repeatable readings. ChannelRun::write splits a run
 * into files by period and hands each its share of records, while writeDataLogFile makes a single
 * file; both go through the same header and record writers. A record's time and value depend only
 * on its number, so the numbering carries the run across file borders.
 */
#include "bench/ChannelRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double SecondsPerDay = 86400.0;
// Written in pieces of about this many bytes.
constexpr qsizetype WriteBlock = 1 << 22;

QByteArray headerOf(const QString &title, const QString &caption, int decimals)
{
    return (title + QStringLiteral("\r\n") + caption + QStringLiteral("\r\n") + QString::number(decimals) +
            QStringLiteral("\r\n"))
        .toLatin1();
}

// Records first..first+count-1 (numbered from 1 in the whole run) into an open file.
void writeRecords(QFile &file, qint64 first, qint64 count, double firstDay, double stepSeconds)
{
    QByteArray text;
    char line[96];
    for (qint64 n = first; n < first + count; ++n) {
        // Record 1 falls exactly on firstDay. A file that begins at number 3601 with a one-second
        // step therefore starts one hour later.
        const double day = firstDay + double(n - 1) * stepSeconds / SecondsPerDay;
        const int length =
            std::snprintf(line, sizeof line, "%lld;%016.10f;%.2f\r\n", n, day, 20.0 + double(n % 1000) / 100.0);
        text.append(line, length);
        if (text.size() > WriteBlock) {
            file.write(text);
            text.clear();
        }
    }
    file.write(text);
}

void openForWriting(QFile &file)
{
    // Opening a file does not create its folder, so the path is made first.
    QDir().mkpath(QFileInfo(file.fileName()).absolutePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

} // namespace

QStringList ChannelRun::write(const QString &directory, qint64 points) const
{
    // At least one record a file: a step longer than the period would otherwise give 0, and the
    // loop would end at once with nothing written.
    const qint64 perFile = std::max<qint64>(1, qint64(filePeriodSeconds / stepSeconds));
    QStringList paths;
    qint64 written = 0;
    for (int file = 0;; ++file) {
        // Both numbers start at 1: with 24 files a folder, file index 24 becomes
        // Pump_2/Pump_1.txt.
        const QString path = QStringLiteral("%1/%2_%3/%2_%4.txt")
                                 .arg(directory, name)
                                 .arg(file / filesPerFolder + 1)
                                 .arg(file % filesPerFolder + 1);
        QFile out(path);
        openForWriting(out);
        out.write(headerOf(name, caption, decimals));
        // 4000 points at 3600 a file give 3600, 400 and then 0, which ends the run; 0 points give
        // just one file with a header.
        const qint64 count = std::min(perFile, points - written);
        writeRecords(out, written + 1, count, firstDay, stepSeconds);
        paths << path;
        if (count == 0)
            break; // the empty file the next period would fill
        written += count;
    }
    return paths;
}

void writeDataLogFile(const QString &path, const QString &title, qint64 points, qint64 firstNumber, double firstDay)
{
    QFile out(path);
    openForWriting(out);
    out.write(headerOf(title, QStringLiteral("m3/h"), 2));
    writeRecords(out, firstNumber, points, firstDay, 1);
}
