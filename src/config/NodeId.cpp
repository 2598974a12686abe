#include "config/NodeId.h"

#include <QRegularExpression>

#include <limits>
#include <optional>

namespace {

// One "%d" conversion: optional white space, an optional sign, at least one
// digit. Values beyond int make the scan fail rather than wrap.
std::optional<int> scanInt(const QString &text, qsizetype &pos)
{
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text.at(pos) == QLatin1Char('+') || text.at(pos) == QLatin1Char('-'))) {
        negative = text.at(pos) == QLatin1Char('-');
        ++pos;
    }
    const qsizetype start = pos;
    qint64 value = 0;
    while (pos < text.size() && text.at(pos) >= QLatin1Char('0') && text.at(pos) <= QLatin1Char('9')) {
        value = value * 10 + (text.at(pos).unicode() - '0');
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
        ++pos;
    }
    if (pos == start)
        return std::nullopt;
    return static_cast<int>(negative ? -value : value);
}

} // namespace

QString normalizeNodeId(const QString &nodeText)
{
    static const char separators[] = {'.', '.', '.', ':'};
    int numbers[5] = {};
    qsizetype pos = 0;
    for (int i = 0; i < 5; ++i) {
        const std::optional<int> number = scanInt(nodeText, pos);
        if (!number)
            return nodeText;
        numbers[i] = *number;
        if (i < 4) {
            if (pos >= nodeText.size() || nodeText.at(pos) != QLatin1Char(separators[i]))
                return nodeText;
            ++pos;
        }
    }
    return QStringLiteral("%1.%2.%3.%4:%5")
        .arg(numbers[0]).arg(numbers[1]).arg(numbers[2]).arg(numbers[3]).arg(numbers[4]);
}

bool isWellFormedNodeId(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+):([0-9]+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i) {
        bool ok = false;
        const uint octet = match.captured(i).toUInt(&ok);
        if (!ok || octet > 255)
            return false;
    }
    bool ok = false;
    const uint port = match.captured(5).toUInt(&ok);
    return ok && port >= 1 && port <= 65535;
}
