#pragma once

class TAboutBox;
class TFormOptions;
class TMainForm;
class TTrayIcon;

// Connects the options dialog, the about box and the tray icon to the main
// window: its "Options" and "About" commands, the settings read on its first
// show, and the tray icon that "OK" of the options dialog switches.
void InstallOptionsAndAbout(TMainForm &mainForm, TFormOptions &formOptions, TAboutBox &aboutBox,
                            TTrayIcon &trayIcon);
