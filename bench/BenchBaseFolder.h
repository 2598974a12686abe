#pragma once

#include <QString>

// A base folder as the program keeps it, with `count` Modbus TCP channels Ch1..ChN
// on the simulator at 127.0.0.1:port (holding registers 0..9 in turn, twenty channels
// a group), each read every `interval` seconds as the channel file writes it.
void writeBenchBaseFolder(const QString &home, int port, int count, const QString &interval);

// The channel file's text of a 10 ms interval, in this locale.
QString tenMillisecondsText();
