/*
 * Turns the path of one numbered log file into a run that can be walked on disk. startingAt()
 * splits the file name and its folder's name into prefix and number, and files() counts up from
 * there, building each candidate with folderPath() and filePath() and asking the disk whether it
 * exists.
 */
#include "charts/logs/LogFileRun.h"

#include <QDir>
#include <QFileInfo>

namespace {

// "Tank_A_12" -> prefix "Tank_A_" and number 12; false without a "_" followed by digits only.
bool splitNumberedName(const QString &name, QString &prefix, int &number)
{
    const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'));
    if (underscore < 0)
        return false;
    const QString digits = name.mid(underscore + 1);
    // Nine digits at most, so the number (up to 999999999) fits an int.
    if (digits.isEmpty() || digits.size() > 9)
        return false;
    // Checked by hand because toInt() would also accept a sign or white space, as in "Tank_+5".
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    prefix = name.left(underscore + 1);
    number = digits.toInt();
    return true;
}

} // namespace

std::optional<LogFileRun> LogFileRun::startingAt(const QString &path, QString &error)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    LogFileRun run;
    // The number ends at the first "." after the last "_": Tank_5.txt, Tank_5.txt.bak.
    const QString name = file.fileName();
    const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'));
    // Searching from the last "_" keeps earlier dots in the stem: "v1.2_5.txt" gives "v1.2_5" and
    // ".txt".
    const qsizetype dot = name.indexOf(QLatin1Char('.'), underscore < 0 ? 0 : underscore);
    const QString stem = dot < 0 ? name : name.left(dot);
    run.extension = dot < 0 ? QString() : name.mid(dot);
    if (!splitNumberedName(stem, run.filePrefix, run.fileNumber)) {
        error = QStringLiteral("\"%1\" is not a numbered log file: its name must end in \"_\" and a number.").arg(name);
        return std::nullopt;
    }
    if (!splitNumberedName(folder.fileName(), run.folderPrefix, run.folderNumber)) {
        error = QStringLiteral("\"%1\" is not a numbered log folder: its name must end in \"_\" and a number.")
                    .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
        return std::nullopt;
    }
    run.root = folder.absolutePath();
    // Numbering starts at 1; a file 0 stands for the start of its folder.
    if (run.fileNumber == 0)
        run.fileNumber = 1;
    return run;
}

QString LogFileRun::folderPath(int folder) const
{
    return root + QLatin1Char('/') + folderPrefix + QString::number(folder);
}

QString LogFileRun::filePath(int folder, int file) const
{
    return folderPath(folder) + QLatin1Char('/') + filePrefix + QString::number(file) + extension;
}

QStringList LogFileRun::files() const
{
    QStringList found;
    // The first missing number ends a folder, the first missing folder ends the run. Starting at
    // file 7 of folder 3 with 7 and 8 present, it goes on with file 1 of folder 4; a folder
    // without file 1 adds nothing but does not stop the run.
    for (int folder = folderNumber, file = fileNumber; QFileInfo(folderPath(folder)).isDir(); ++folder, file = 1)
        for (; QFileInfo(filePath(folder, file)).isFile(); ++file)
            found.append(filePath(folder, file));
    return found;
}
