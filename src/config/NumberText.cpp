#include "config/NumberText.h"

#include <QRegularExpression>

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

} // namespace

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
