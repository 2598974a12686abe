#pragma once

class ChannelDialog;
class OptionsDialog;
class RegisterWriteDialog;
class MainWindow;
class PortRegistry;
class TrayIcon;

// Connects the end of the run and the register write to the main window: the
// close query with its questions, the orderly end on logging off, shutting
// down or a termination signal, the "Write Single Register" command, and the
// same button of every graph window and of the channel dialog. channelDialog
// and trayIcon may be null.
void installExitAndWrite(MainWindow &mainWindow, PortRegistry &registry, OptionsDialog &formOptions,
                         RegisterWriteDialog &formWrite2Register, ChannelDialog *channelDialog,
                         TrayIcon *trayIcon);
