#pragma once

#include <QString>

#include <cstdint>

// The status text of a Modbus exception code, the same for every framing (RTU,
// ASCII, Modbus TCP): the names of the Modbus application protocol for the codes
// it defines that a read or write of ours can meet, "EXCEPTION CODE n" for the others.
QString exceptionText(uint8_t code);
