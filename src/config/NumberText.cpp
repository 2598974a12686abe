#include "config/NumberText.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// Far beyond any digit count a 64-bit result can have; keeps the shift small.
constexpr int ExponentLimit = 400;
constexpr int MaxInt64Digits = 18;

QRegularExpression decimalPatternFor(QChar decimalSeparator)
{
    return QRegularExpression(QStringLiteral("^([+-]?)([0-9]*)(?:%1([0-9]*))?(?:[eE]([+-]?[0-9]+))?$")
                                  .arg(QRegularExpression::escape(QString(decimalSeparator))));
}

// Made once for the two separators in use; each call would compile it again.
QRegularExpression decimalPattern(QChar decimalSeparator)
{
    static const QRegularExpression point = decimalPatternFor(QLatin1Char('.'));
    static const QRegularExpression comma = decimalPatternFor(QLatin1Char(','));
    if (decimalSeparator == QLatin1Char('.'))
        return point;
    if (decimalSeparator == QLatin1Char(','))
        return comma;
    return decimalPatternFor(decimalSeparator);
}

// Longer numbers are none that the files hold; the limit keeps the copy on the stack.
constexpr qsizetype MaxRealLength = 64;

char16_t codeOf(QChar c)
{
    return c.unicode();
}

char16_t codeOf(char c)
{
    return char16_t(static_cast<unsigned char>(c));
}

// A plain decimal ("-123.4567", no exponent) of at most 2^53 as whole digits and
// at most 22 decimals: both that number and the power of ten are exact doubles,
// so their quotient is the correctly rounded value, the one from_chars gives.
// nullopt for anything else, which the general reading then takes.
template <typename Text>
std::optional<double> plainDecimal(Text text, char16_t decimalPoint)
{
    static constexpr std::array<double, 23> Powers = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr uint64_t ExactLimit = uint64_t(1) << 53;
    qsizetype pos = 0;
    const bool negative = pos < text.size() && codeOf(text[pos]) == u'-';
    if (pos < text.size() && (codeOf(text[pos]) == u'-' || codeOf(text[pos]) == u'+'))
        ++pos;
    uint64_t digits = 0;
    int count = 0;
    int decimals = -1; // none before the decimal point
    for (; pos < text.size(); ++pos) {
        const char16_t c = codeOf(text[pos]);
        if (c == decimalPoint && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < u'0' || c > u'9' || count == 18)
            return std::nullopt;
        digits = digits * 10 + (c - u'0');
        ++count;
        if (decimals >= 0)
            ++decimals;
    }
    if (count == 0 || decimals == 0 || decimals >= int(Powers.size()) || digits > ExactLimit)
        return std::nullopt;
    const double value = double(digits) / Powers[size_t(std::max(decimals, 0))];
    return negative ? -value : value;
}

// Copies the characters a number can hold, with "." for decimalPoint, and lets
// from_chars (which knows no locale and no plus sign) read them.
template <typename Text>
std::optional<double> readReal(Text text, char16_t decimalPoint, NumberSpan span)
{
    if (span == NumberSpan::Whole)
        if (const std::optional<double> plain = plainDecimal(text, decimalPoint))
            return plain;
    std::array<char, MaxRealLength> chars{};
    qsizetype length = 0;
    for (; length < text.size(); ++length) {
        const char16_t c = codeOf(text[length]);
        const bool numberPart = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'e' || c == u'E';
        if (c != decimalPoint && !numberPart)
            break; // also a "." that is not the decimal point
        if (length == MaxRealLength)
            return std::nullopt;
        chars[size_t(length)] = c == decimalPoint ? '.' : char(c);
    }
    if (span == NumberSpan::Whole && length != text.size())
        return std::nullopt;
    // A decimal point without a digit after it is a number cut short ("63.").
    for (qsizetype i = 0; i < length; ++i)
        if (chars[size_t(i)] == '.' && (i + 1 == length || chars[size_t(i) + 1] < '0' || chars[size_t(i) + 1] > '9'))
            return std::nullopt;
    const char *begin = chars.data();
    const char *end = begin + length;
    if (length > 1 && begin[0] == '+' && begin[1] != '-')
        ++begin;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    if (error != std::errc() || (span == NumberSpan::Whole && stop != end) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> realFromText(QStringView text, QChar decimalPoint, NumberSpan span)
{
    return readReal(text, decimalPoint.unicode(), span);
}

std::optional<double> realFromText(QByteArrayView text, char decimalPoint, NumberSpan span)
{
    return readReal(text, codeOf(decimalPoint), span);
}

std::optional<qint64> truncatedDecimal(const QString &text, QChar decimalSeparator, int powerOfTen)
{
    const QRegularExpressionMatch match = decimalPattern(decimalSeparator).match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QString wholeDigits = match.captured(2);
    const QString digits = wholeDigits + match.captured(3);
    if (digits.isEmpty())
        return std::nullopt;

    int exponent = 0;
    if (match.hasCaptured(4)) {
        bool ok = false;
        exponent = match.captured(4).toInt(&ok);
        if (!ok || exponent > ExponentLimit || exponent < -ExponentLimit)
            return std::nullopt;
    }

    const qsizetype pointPosition = wholeDigits.size() + exponent + powerOfTen;
    if (pointPosition <= 0)
        return 0;
    QString whole = digits.left(pointPosition);
    if (pointPosition > digits.size())
        whole += QString(pointPosition - digits.size(), QLatin1Char('0'));
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > MaxInt64Digits)
        return std::nullopt;

    const qint64 magnitude = whole.toLongLong();
    return match.captured(1) == QLatin1String("-") ? -magnitude : magnitude;
}

std::optional<int> integerFromText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = trimmed.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QChar localeDecimalSeparator()
{
    return QLocale().decimalPoint().at(0);
}
