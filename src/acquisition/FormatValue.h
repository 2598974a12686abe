#pragma once

#include <QChar>
#include <QString>

#include <cstdint>

// The value text of a register content: integer types scaled by the value-format
// index (1 to 4 decimals, anything else unscaled), F32 rounded to the index's
// decimals. IO type 7 (a register write) and unknown types give an empty text.
QString FormatValue(uint32_t raw, uint8_t ioType, const QString &formatIndexText, QChar decimalSeparator);
