#pragma once

#include <QProcess>

// The demo's Modbus TCP slave (kestrova-sim) on a free loopback port, the one
// slave every poll benchmark talks to. Stopped with the object.
class Simulator {
public:
    Simulator();
    ~Simulator();
    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;

    // False (with a line on stderr) when it did not start or does not listen.
    bool isReady() const { return ready; }
    int port() const { return tcpPort; }

private:
    QProcess process;
    int tcpPort = 0;
    bool ready = false;
};
