#include "InstallChartsPage.h"

#include "ChartsPage.h"
#include "MainWindow.h"
#include "OptionsDialog.h"

#include <QRadioButton>

void installChartsPage(MainWindow &mainWindow, ChartsPage &chartsPage, const OptionsDialog &formOptions)
{
    // The choice counts as it stands at each import, stored or not.
    chartsPage.setFolderWalkChoice([&formOptions] { return formOptions.openFoldersButton()->isChecked(); });
    mainWindow.setChartsPage(&chartsPage);
}
