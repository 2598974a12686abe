#include "charts/model/PointLabels.h"

#include <algorithm>

namespace {

// More decimals than a value text of this program ever carries.
constexpr int MostDecimals = 17;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString LabelFormat::text(double value) const
{
    return decimals < 0 ? prefix : prefix + valueText(value);
}

QString LabelFormat::valueText(double value) const
{
    if (decimals < 0)
        return QString();
    QString number = QString::number(value, 'f', decimals);
    if (decimalPoint != QLatin1String("."))
        number.replace(QLatin1Char('.'), decimalPoint);
    return number;
}

void PointLabels::add(uint64_t number, double value, const QString &label)
{
    if (lastRunMakes(label, value))
        return;
    runs.push_back(Run{number, formatOf(label, value)});
}

void PointLabels::add(uint64_t number, const LabelFormat &format)
{
    if (!runs.empty() && runs.back().format == format)
        return;
    runs.push_back(Run{number, format});
}

QString PointLabels::label(uint64_t number, double value) const
{
    if (runs.empty() || number < runs.front().first)
        return QString();
    const auto after =
        std::upper_bound(runs.begin(), runs.end(), number, [](uint64_t n, const Run &run) { return n < run.first; });
    return std::prev(after)->format.text(value);
}

void PointLabels::removeBefore(uint64_t number)
{
    while (runs.size() > 1 && runs[1].first <= number)
        runs.pop_front();
}

bool PointLabels::lastRunMakes(const QString &label, double value) const
{
    if (runs.empty())
        return false;
    const LabelFormat &format = runs.back().format;
    if (format.decimals < 0)
        return label == format.prefix;
    return label.size() > format.prefix.size() && label.startsWith(format.prefix) &&
           QStringView(label).sliced(format.prefix.size()) == format.valueText(value);
}

// A label such as "Flow 23.50": the prefix up to its last blank, then the value
// with as many decimals as follow the one non-digit (the decimal point). Kept
// only when it makes the very same text again; otherwise the label is kept as it is.
LabelFormat PointLabels::formatOf(const QString &label, double value) const
{
    const LabelFormat fixed{label, -1};
    const qsizetype blank = label.lastIndexOf(QLatin1Char(' '));
    if (blank < 0)
        return fixed;
    const QStringView tail = QStringView(label).sliced(blank + 1);
    LabelFormat format{label.left(blank + 1), 0};
    bool pointSeen = false;
    for (qsizetype i = 0; i < tail.size(); ++i) {
        const QChar c = tail[i];
        if (isDigit(c) || (i == 0 && c == u'-'))
            continue;
        if (pointSeen || i == 0)
            return fixed;
        pointSeen = true;
        format.decimals = int(tail.size() - i - 1);
        format.decimalPoint = QString(c);
    }
    if (format.decimals > MostDecimals)
        return fixed;
    // The prefix of the run before, when it is the same, is shared rather than stored again.
    if (!runs.empty() && runs.back().format.prefix == format.prefix)
        format.prefix = runs.back().format.prefix;
    return format.text(value) == label ? format : fixed;
}
