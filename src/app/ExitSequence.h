#pragma once

#include <QString>

#include <functional>

class QTimer;
class PortRegistry;

// What happens when the main window is asked to close: the operator's question,
// then every channel stopped with its pending data log lines written out, the
// start-up channel list cleared on request, and every port worker ended before
// any window goes away.
class ExitSequence {
public:
    static inline const QString Caption = QStringLiteral("Kestrova");
    static inline const QString ExitQuestion = QStringLiteral("Are you sure to exit?");
    static inline const QString LoadQuestion = QStringLiteral("Load all data on startup?");

    // autoSaveSettings reads the option 'Ask to save settings on exit' when asked.
    ExitSequence(PortRegistry &registry, std::function<bool()> autoSaveSettings);

    // The clock timer that stops first; optional.
    void setClockTimer(QTimer *timer) { clockTimer = timer; }
    // Hides the tray icon if it is shown; optional.
    void setTrayIconHider(std::function<void()> hide) { hideTrayIcon = std::move(hide); }

    // The main window's close query: true lets the window close, and the port
    // workers have then ended.
    bool canClose();

    // Ends the run without asking and without touching conf.ini or a channel
    // file (logging off, shutting down, a termination signal). Safe to repeat;
    // a close query afterwards lets the window close without asking.
    void endSession();

    // The session is about to end and may be cut short: writes out what every
    // channel holds, and from then on each value at once. The channels keep
    // running, in case the session end is cancelled.
    void flushPending();

    // Clears active of every channel, waits until no poll that began before is
    // still running, then writes out what each data log and error log holds
    // (also of a port whose connection is lost). Adds no record. Returns the
    // channels whose lines could not be written, one line each.
    QStringList stopAndFlush();
    // Removes the Series line of every channel file and the DEVICES line of
    // conf.ini, so the next start loads nothing. False, after telling the
    // operator, when a file could not be read or written.
    bool clearStartupChannels();
    // Ends every port worker and releases its port.
    void stopWorkers();

private:
    void finishExit();

    PortRegistry &registry;
    std::function<bool()> autoSaveSettings;
    std::function<void()> hideTrayIcon;
    QTimer *clockTimer = nullptr;
    bool sessionEnded = false;
};
