#pragma once

class AboutDialog;
class OptionsDialog;
class MainWindow;
class TrayIcon;

// Connects the options dialog, the about box and the tray icon to the main
// window: its "Options" and "About" commands, the settings read on its first
// show, and the tray icon that "OK" of the options dialog switches.
void installOptionsAndAbout(MainWindow &mainWindow, OptionsDialog &formOptions, AboutDialog &aboutBox,
                            TrayIcon &trayIcon);
