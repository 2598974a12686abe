#pragma once

class TAddNewDeviceForm;
class TFormOptions;
class TFormWrite2Register;
class TMainForm;
class TPortRegistry;
class TTrayIcon;

// Connects the end of the run and the register write to the main window: the
// close query with its questions, the orderly end on logging off, shutting
// down or a termination signal, the "Write Single Register" command, and the
// same button of every graph window and of the channel dialog. channelDialog
// and trayIcon may be null.
void InstallExitAndWrite(TMainForm &mainForm, TPortRegistry &registry, TFormOptions &formOptions,
                         TFormWrite2Register &formWrite2Register, TAddNewDeviceForm *channelDialog,
                         TTrayIcon *trayIcon);
