#pragma once

class MainWindow;
class QSettings;

// The main window's layout between runs, kept with the program's options: its
// size and place, the splitter beside the groups tree, the page shown, and how the
// graph windows share their height between chart and value grid.
namespace WindowLayout {

// Applies what was kept; anything missing or unreadable leaves the designed layout.
void restore(MainWindow &window, QSettings &settings);
void save(const MainWindow &window, QSettings &settings);

} // namespace WindowLayout
