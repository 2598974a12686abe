#pragma once

#include "config/ProtocolWords.h"

#include <QList>
#include <QString>

#include <cstdint>

class PortRegistry;
class PortWorker;

// One write to a slave: a holding register (function 6), a coil (function 5)
// or neighbouring holding registers (function 16).
struct RegisterWriteRequest {
    QString portId;
    uint8_t slaveId = 1;
    int32_t offset = 0;
    ModbusFunction function = ModbusFunction::WriteSingleRegister;
    // The value of a single write (a coil: 0xFF00 on, 0 off), or the registers
    // of a multiple one, in the order they are sent.
    QList<uint16_t> registers;
    SerialProtocol protocol = SerialProtocol::Rtu;
};

// Borrows a known port from its worker for one register write: waits until the
// worker is between two polls, closes its port, lets a temporary worker send
// the request and wait for the echo, and gives the port back with its channels
// running as before. The waits keep processing events, so the caller's window
// stays painted; the caller keeps the operator from starting anything meanwhile.
class RegisterWrite {
public:
    enum class Outcome { UnknownPort, Confirmed, NotConfirmed };

    static constexpr int AnswerWaitMs = 1500;
    // The worker's own park waits for the end of a poll anyway; this only
    // bounds the wait for its busy flag.
    static constexpr int BusyWaitBoundMs = 3000;

    explicit RegisterWrite(PortRegistry &registry);

    Outcome write(const RegisterWriteRequest &request);

private:
    // The temporary worker takes the port's stored settings; without them it
    // keeps its defaults and cannot reach a node.
    static void takePortSettings(PortWorker &writer, CommType commType, const QString &portId);
    static void fillWriteSlot(PortWorker &writer, const RegisterWriteRequest &request, CommType commType);

    PortRegistry &registry;
};
