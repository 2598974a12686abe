/*
 * Walks a folder tree for text files, splits each at CRLF and joins what is left; a file that
 * cannot be opened adds nothing.
 */
#include "tests/app/support/LoggedDataLines.h"

#include <QDirIterator>
#include <QFile>

QStringList loggedDataLines(const QString &folder)
{
    QStringList lines;
    QDirIterator files(folder, {"*.txt"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.endsWith("_error.txt"))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QStringList fileLines = QString::fromLocal8Bit(file.readAll()).split("\r\n");
        // A closing line break leaves an empty piece after the split, which is no data line.
        if (!fileLines.isEmpty() && fileLines.last().isEmpty())
            fileLines.removeLast();
        lines += fileLines.mid(3);
    }
    return lines;
}
