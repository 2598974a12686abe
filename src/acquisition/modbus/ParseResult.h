#pragma once

#include <cstdint>

// What a response parser returns. Status: 0 good answer, 1 checksum error or no
// usable answer, 2 exception answer to the slot's function, 3 exception-shaped
// answer with another function code, 4 checksum error in an exception-shaped answer.
struct ParseResult {
    uint32_t raw = 0;
    uint8_t type = 0;
    int status = 1;
};
