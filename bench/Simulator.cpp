#include "bench/Simulator.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cstdio>

namespace {

int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

} // namespace

Simulator::Simulator() : tcpPort(freePort())
{
    const QString program = QCoreApplication::applicationDirPath() + "/../tools/kestrova-sim/kestrova-sim";
    process.start(program, {"--port", QString::number(tcpPort)});
    if (!process.waitForStarted(3000)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
        return;
    }
    for (int i = 0; i < 60 && !ready; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(tcpPort));
        ready = probe.waitForConnected(100);
        if (!ready)
            QThread::msleep(50);
    }
    if (!ready)
        std::fprintf(stderr, "the simulator does not listen on %d\n", tcpPort);
}

Simulator::~Simulator()
{
    process.terminate();
    if (!process.waitForFinished(3000))
        process.kill();
}
