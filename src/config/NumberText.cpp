#include "config/NumberText.h"

#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <charconv>
#include <cmath>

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

// Copies the characters a number can hold, with "." for decimalPoint, and lets
// from_chars (which knows no locale and no plus sign) read them.
template <typename Text>
std::optional<double> readReal(Text text, char16_t decimalPoint, NumberSpan span)
{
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
