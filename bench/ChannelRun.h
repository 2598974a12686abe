#pragma once

#include <QString>
#include <QStringList>

// Writes a channel's data log as the logging writes it, for the import
// benchmarks: numbered folders "<name>_<folder>" of numbered files
// "<name>_<file>.txt", each file the three header lines and then its records
// "number;time;value" a step apart, numbered on from one file to the next. A
// new file starts every `filePeriodSeconds` (one minute to one hour), a new
// folder every `filesPerFolder` files; the run ends with the empty file the
// writer opens for the next period before a reading arrives.
struct ChannelRun {
    QString name = QStringLiteral("Pump");
    QString caption = QStringLiteral("bar");
    int decimals = 2;
    double firstDay = 45000.0;
    double stepSeconds = 1;
    int filePeriodSeconds = 3600;
    int filesPerFolder = 24;

    // The files written for `points` records below `directory`, in the run's
    // order (the empty last file included).
    QStringList write(const QString &directory, qint64 points) const;
};

// One data log file of `points` records a second apart, numbered from `firstNumber`.
void writeDataLogFile(const QString &path, const QString &title, qint64 points, qint64 firstNumber = 1,
                      double firstDay = 45000.0);
