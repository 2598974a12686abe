#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

// Numbers typed by the operator or read from files. Anything that is not part
// of the number makes it malformed (nullopt).

// A real number written with the given decimal separator (and an optional
// exponent, surrounding white space ignored), multiplied by 10^powerOfTen and truncated toward zero. The digits
// are shifted exactly, so "1,005" seconds is 1005 ms and never 1004.999... .
// nullopt also when the result does not fit 64 bits.
// The decimal separator of the user's locale, the one the channel dialog and the
// channel files use for intervals and times.
QChar localeDecimalSeparator();

std::optional<qint64> truncatedDecimal(const QString &text, QChar decimalSeparator, int powerOfTen = 0);

// A decimal integer with an optional sign that fits int; surrounding white space
// is ignored.
std::optional<int> integerFromText(const QString &text);

// How much of a text realFromText reads: all of it, or the number it starts with
// (what follows is ignored).
enum class NumberSpan { Whole, Leading };

// The real number of a text as the stored files write it: an optional sign, digits
// with decimalPoint, an optional exponent; no white space, no locale, at most 64
// characters. nullopt when there is none, when it is cut short after its decimal
// point ("63."), or when it is not finite (out of a double's range).
std::optional<double> realFromText(QStringView text, QChar decimalPoint = QLatin1Char('.'),
                                   NumberSpan span = NumberSpan::Whole);
// The same for 8-bit text; a data log is read this way without turning it into text.
std::optional<double> realFromText(QByteArrayView text, char decimalPoint = '.', NumberSpan span = NumberSpan::Whole);
