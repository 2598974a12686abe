#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Makes the end of a session end the run in order instead of cutting it off:
// a termination signal (SIGTERM, SIGINT, SIGHUP), logging off or shutting
// down calls endSession, which must leave nothing unwritten, and then the
// event loop quits. The desktop's request to save (before logging off) calls
// flushNow. On Windows, Qt turns the session-end message into aboutToQuit.
// Only one object of this kind may exist at a time.
class SessionEnd : public QObject {
    Q_OBJECT

public:
    SessionEnd(std::function<void()> m_endSession, std::function<void()> flushNow, QObject *parent = nullptr);
    ~SessionEnd() override;

    // Runs endSession unless it ran before.
    void endSession();

private:
    void signalArrived();

    std::function<void()> m_endSession;
    std::function<void()> flushNow;
    bool ended = false;
    QSocketNotifier *signalNotifier = nullptr;
};
