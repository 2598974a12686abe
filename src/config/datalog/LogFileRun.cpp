/*
 * Follows a channel's numbered log files from a chosen one onwards. startingAt takes the path
 * apart into root, name bases, numbers and extension, and files() puts these parts together again
 * with rising numbers, asking the disk at each step whether the next one exists.
 */
#include "config/datalog/LogFileRun.h"

#include "config/datalog/DataLogNames.h"

#include <QDir>
#include <QFileInfo>

std::optional<LogFileRun> LogFileRun::startingAt(const QString &path, QString &error)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    // The number ends at the first "." after the last "_": Tank_5.txt, Tank_5.txt.bak.
    const QString name = file.fileName();
    const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'));
    // Starting at the underscore lets the base hold dots: in "Tank.1_5.txt" the dot found is the
    // one after the 5, giving "Tank.1_5" and ".txt".
    const qsizetype dot = name.indexOf(QLatin1Char('.'), underscore < 0 ? 0 : underscore);
    const std::optional<NumberedName> fileName = NumberedName::split(dot < 0 ? name : name.left(dot));
    if (!fileName) {
        error = QStringLiteral("\"%1\" is not a numbered log file: its name must end in \"_\" and a number.").arg(name);
        return std::nullopt;
    }
    const std::optional<NumberedName> folderName = NumberedName::split(folder.fileName());
    if (!folderName) {
        error = QStringLiteral("\"%1\" is not a numbered log folder: its name must end in \"_\" and a number.")
                    .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
        return std::nullopt;
    }
    LogFileRun run;
    run.root = folder.absolutePath();
    run.folderBase = folderName->base;
    run.folderNumber = folderName->number;
    run.fileBase = fileName->base;
    // Everything from the dot on is kept, so ".txt.bak" is required of the following files as
    // well.
    run.extension = dot < 0 ? QString() : name.mid(dot);
    // Numbering starts at 1; a file 0 stands for the start of its folder.
    run.fileNumber = fileName->number == 0 ? 1 : fileName->number;
    return run;
}

QString LogFileRun::folderPath(int folder) const
{
    return root + QLatin1Char('/') + NumberedName{folderBase, folder}.text();
}

QString LogFileRun::filePath(int folder, int file) const
{
    return folderPath(folder) + QLatin1Char('/') + NumberedName{fileBase, file}.text() + extension;
}

QStringList LogFileRun::files() const
{
    QStringList found;
    // Only the first folder starts at the chosen number; later ones start at 1. An existing folder
    // without its first file adds nothing, and the walk still goes on to the next folder.
    for (int folder = folderNumber, file = fileNumber; QFileInfo(folderPath(folder)).isDir(); ++folder, file = 1)
        for (; QFileInfo(filePath(folder, file)).isFile(); ++file)
            found.append(filePath(folder, file));
    return found;
}
