#pragma once

class ChartsPage;
class MainWindow;
class OptionsDialog;

// Docks the Charts page into the main window ("Open Log File" brings it to the
// front) and lets its import follow the options' "Open file" / "Open folders".
void installChartsPage(MainWindow &mainWindow, ChartsPage &chartsPage, const OptionsDialog &formOptions);
