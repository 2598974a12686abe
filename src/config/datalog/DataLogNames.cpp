/*
 * Builds the names and paths of numbered log folders and files, splits such names back into base
 * and number, and probes the disk for the ones that exist. Paths are composed in layers, file upon
 * folder upon directory, so the naming rule sits in one place.
 */
#include "config/datalog/DataLogNames.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Nine digits reach 999999999, below the int limit of 2147483647, so toInt cannot overflow.
constexpr qsizetype MaxNumberDigits = 9; // what an int always holds

} // namespace

QString NumberedName::text() const
{
    return base + QLatin1Char('_') + QString::number(number);
}

std::optional<NumberedName> NumberedName::split(const QString &name)
{
    // Searching from the end keeps underscores in the base: "Tank_A_12" splits at index 6 into
    // "Tank_A" and 12.
    const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'));
    if (underscore < 0)
        return std::nullopt;
    const QString digits = name.mid(underscore + 1);
    if (digits.isEmpty() || digits.size() > MaxNumberDigits)
        return std::nullopt;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    return NumberedName{name.left(underscore), digits.toInt()};
}

QString logFilePath(const QString &directory, const QString &name)
{
    QString base = QDir::fromNativeSeparators(directory);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return QDir::toNativeSeparators(base + name);
}

QString dataLogFolderPath(const QString &directory, const QString &channelName, int folderNumber)
{
    return logFilePath(directory, NumberedName{channelName, folderNumber}.text());
}

QString dataLogFilePath(const QString &directory, const QString &channelName, int folderNumber, int fileNumber)
{
    return logFilePath(dataLogFolderPath(directory, channelName, folderNumber),
                       NumberedName{channelName, fileNumber}.text() + QLatin1String(DataLogExtension));
}

int lastDataLogFolder(const QString &directory, const QString &channelName)
{
    int folder = 2;
    // Stops at the first gap: with folders 2, 3 and 5 present it ends at 4 and returns 3.
    while (QFileInfo::exists(dataLogFolderPath(directory, channelName, folder)))
        ++folder;
    return folder - 1;
}

QStringList dataLogFilesOf(const QString &directory, const QString &channelName, int folderNumber)
{
    QStringList files;
    for (int file = 1;; ++file) {
        const QString path = dataLogFilePath(directory, channelName, folderNumber, file);
        if (!QFileInfo::exists(path))
            return files;
        files.append(path);
    }
}
