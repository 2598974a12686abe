#pragma once

#include <QString>

class PortRegistry;

// A serial port the operator names for the first time is registered with the
// usual line settings, 9600 baud 8N1, until its dialog or its stored settings
// say otherwise. The index of the port, or -1 when no more ports can be added.
int registerNewSerialPort(PortRegistry &registry, const QString &portName);
