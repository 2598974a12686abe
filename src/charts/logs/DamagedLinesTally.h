#pragma once

#include "charts/logs/LogFileLoad.h"

#include <QString>

// The damaged lines of the logs read in one go, told in one line however many
// files hold them: a single file's own note, or how many lines of how many files
// were left out and the first of them.
class DamagedLinesTally {
public:
    void add(const LoadedLog &log);
    // Empty while no log had a damaged line.
    QString note() const;

private:
    LoadedLog first; // the first file with damaged lines: its path and counts, not its points
    qint64 lines = 0;
    int files = 0;
};
