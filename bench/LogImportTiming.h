#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Timings of stored logs read onto the Charts page, and of the references beside
// them, for the import benchmarks. Each call is one run; the benchmarks alternate
// runs and take medians.

// mawk summing the value column of the files, in seconds: a data log's third
// field, or the given field of the given separator's.
double mawkSeconds(const QStringList &paths, const QString &separator = QStringLiteral(";"), int field = 3);

struct PageLoad {
    double seconds = 0;      // from the click to the end of the first redraw that shows it
    double longestPause = 0; // the longest the window went without handling its events
    qint64 points = 0;       // of the first curve
};
// Opens the file, or with folders its whole run, on a shown Charts page.
PageLoad loadOnPage(const QString &path, bool folders);
// Opens the ".csv" table on a shown Charts page; points are those of every curve.
PageLoad loadTableOnPage(const QString &path);

// kestrova-export --summary of the file (with folders: --folders), in seconds.
double exportSummarySeconds(const QString &path, bool folders);

double median(std::vector<double> values);
