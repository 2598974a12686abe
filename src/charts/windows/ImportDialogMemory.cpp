#include "charts/windows/ImportDialogMemory.h"

#include <QSettings>

namespace {

const QString FolderKey = QStringLiteral("Import/Folder");
const QString NameFilterKey = QStringLiteral("Import/NameFilter");

QSettings programSettings()
{
    return QSettings(QStringLiteral("Orvi"), QStringLiteral("Kestrova"));
}

} // namespace

ImportDialogMemory ImportDialogMemory::recalled()
{
    const QSettings settings = programSettings();
    return {settings.value(FolderKey).toString(), settings.value(NameFilterKey).toString()};
}

void ImportDialogMemory::keep() const
{
    QSettings settings = programSettings();
    settings.setValue(FolderKey, folder);
    settings.setValue(NameFilterKey, nameFilter);
}
