#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where a channel's logs lie below its logging directory: the data log in numbered
// folders "<channel>_<folder>" as numbered files "<channel>_<file>.txt", numbers in
// decimal without leading zeros, and the error log beside the folders.

constexpr const char *DataLogExtension = ".txt";

// A name and its number: "Tank_A" and 12 make "Tank_A_12".
struct NumberedName {
    QString base;
    int number = 0;

    QString text() const;
    // The inverse: the digits after the last "_" (at most nine of them), so that a base
    // may hold "_" itself. nullopt when the name does not end in "_" and digits.
    static std::optional<NumberedName> split(const QString &name);
};

// name inside directory, with the platform's separator.
QString logFilePath(const QString &directory, const QString &name);
QString dataLogFolderPath(const QString &directory, const QString &channelName, int folderNumber);
QString dataLogFilePath(const QString &directory, const QString &channelName, int folderNumber, int fileNumber);

// The folder logging goes on in: the last of the folders numbered 2, 3, ... that
// exist, or folder 1 when folder 2 is missing.
int lastDataLogFolder(const QString &directory, const QString &channelName);
// The files of a folder from number 1 up to the first number that is missing.
QStringList dataLogFilesOf(const QString &directory, const QString &channelName, int folderNumber);
