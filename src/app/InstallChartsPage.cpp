#include "app/InstallChartsPage.h"

#include "app/MainWindow.h"
#include "app/OptionsDialog.h"
#include "charts/windows/ChartsPage.h"

#include <QRadioButton>

void installChartsPage(MainWindow &mainWindow, ChartsPage &chartsPage, const OptionsDialog &formOptions)
{
    // The choice counts as it stands at each import, stored or not.
    chartsPage.setFolderWalkChoice([&formOptions] { return formOptions.openFoldersButton()->isChecked(); });
    mainWindow.setChartsPage(&chartsPage);
}
