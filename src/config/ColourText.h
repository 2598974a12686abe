#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// Colours as the channel file and conf.ini store them: a value 0x00BBGGRR,
// written as its name ("clRed") when it has one, otherwise as "0x" and eight
// upper-case hex digits.
QString colourToText(uint32_t colour);

// Accepts a name (any letter case), a decimal number or "0x" hex. Missing or
// malformed text gives nullopt, which callers report as an error.
std::optional<uint32_t> colourFromText(const QString &text);
