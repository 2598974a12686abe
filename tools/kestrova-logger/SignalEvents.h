#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP as Qt signals on the thread that made this object:
// the handler only writes the signal's number into a pipe, and everything else
// happens in the event loop. One instance per process.
class SignalEvents : public QObject {
    Q_OBJECT

public:
    explicit SignalEvents(QObject *parent = nullptr);
    ~SignalEvents() override;

    // False when the pipe or a handler could not be set up.
    bool isReady() const { return ready; }

signals:
    void terminationRequested();
    void reloadRequested();

private:
    void readSignals();

    QSocketNotifier *notifier = nullptr;
    bool ready = false;
};
