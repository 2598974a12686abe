#pragma once

#include "acquisition/polling/PortWorker.h"
#include "config/ValueScaling.h"

#include <QString>

#include <cstdint>

// A read channel as the tests start it on a worker's slot.
struct TestChannel {
    QString name = QStringLiteral("Flow");
    uint8_t slaveId = 1;
    ModbusFunction function = ModbusFunction::ReadHoldingRegisters;
    int offset = 10;
    ValueType ioType = ValueType::S16;
    bool byteSwap = false;
    int decimalsIndex = 1;
    uint32_t readInterval = 100;
    uint32_t responseTime = 20;
    uint32_t timeOut = 500;
    QString directory; // where the logs go
    bool logOnlyChanges = false;
    ValueScaling scaling = ValueScaling(); // given, so that aggregate initialisers may leave it out
};

// Fills the slot the way a channel start does (request check, answer length,
// fresh log counters, start time) and makes it active last.
void startTestChannel(PortWorker &thread, int slotIndex, const TestChannel &channel);
