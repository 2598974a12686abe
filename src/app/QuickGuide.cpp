#include "app/QuickGuide.h"

#include <QDir>
#include <QFileInfo>

QString quickGuidePath(const QString &programFolder)
{
    const QDir folder(programFolder);
    for (const QString &candidate : {folder.filePath(QStringLiteral("QuickGuide.pdf")),
                                     folder.filePath(QStringLiteral("../share/kestrova/QuickGuide.pdf"))}) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return QString();
}
