#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The numbered data log files of one channel from a chosen file on (DataLogNames.h:
// <root>/<channel>_<folder>/<channel>_<file>.txt). The run goes on with the following
// files of the folder up to the first missing number, then with file 1 of the
// following folders, until a folder is missing. The folder's and the file's names are
// taken as they are, so a run also follows copies renamed as a whole ("Tank_5.txt.bak").
class LogFileRun {
public:
    // The run that starts at the chosen file, or nullopt with the reason in
    // error when its name or its folder's name carries no number.
    static std::optional<LogFileRun> startingAt(const QString &path, QString &error);

    // Every existing file of the run, in reading order.
    QStringList files() const;

    int firstFolder() const { return folderNumber; }
    int firstFile() const { return fileNumber; }

private:
    QString folderPath(int folderNumber) const;
    QString filePath(int folderNumber, int fileNumber) const;

    QString root;       // the folder that holds the numbered folders
    QString folderBase; // "Tank"
    QString fileBase;   // "Tank"
    QString extension;  // ".txt"
    int folderNumber = 0;
    int fileNumber = 0;
};
