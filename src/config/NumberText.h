#pragma once

#include <QChar>
#include <QString>

#include <optional>

// Numbers typed by the operator or read from files. Surrounding white space
// is ignored; anything else that is not part of the number makes it malformed
// (nullopt).

// A real number written with the given decimal separator (and an optional
// exponent), multiplied by 10^powerOfTen and truncated toward zero. The digits
// are shifted exactly, so "1,005" seconds is 1005 ms and never 1004.999... .
// nullopt also when the result does not fit 64 bits.
std::optional<qint64> truncatedDecimal(const QString &text, QChar decimalSeparator, int powerOfTen = 0);

// A decimal integer with an optional sign that fits int.
std::optional<int> integerFromText(const QString &text);
