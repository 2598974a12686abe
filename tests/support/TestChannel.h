#pragma once

#include "TSeriThread.h"

#include <QString>

#include <cstdint>

// A read channel as the tests start it on a worker's slot.
struct TTestChannel {
    QString Name = QStringLiteral("Flow");
    uint8_t SlaveId = 1;
    uint8_t Function = 3;
    int Offset = 10;
    uint8_t IOType = 0;
    QString FormatFloat = QStringLiteral("1");
    uint32_t ReadInterval = 100;
    uint32_t ResponseTime = 20;
    uint32_t TimeOut = 500;
    QString Directory; // where the logs go
    bool LogOnlyChanges = false;
};

// Fills the slot the way a channel start does (request check, answer length,
// fresh log counters, start time) and makes it Active last.
void StartTestChannel(TSeriThread &thread, int slotIndex, const TTestChannel &channel);
