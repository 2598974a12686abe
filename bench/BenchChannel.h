#pragma once

#include <QString>

#include <cstdint>

class PortWorker;

// Makes `worker` a Modbus TCP port on 127.0.0.1:port.
void makeTcpPort(PortWorker &worker, int port);

// Fills a slot as a channel start does, for holding register `offset` of slave 1
// polled every intervalMs over Modbus TCP, logging below logDir, and starts it.
void startBenchChannel(PortWorker &worker, int slotIndex, const QString &name, int offset, uint32_t intervalMs,
                       const QString &logDir);
