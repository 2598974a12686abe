#include "charts/model/PointLabels.h"

#include <algorithm>

namespace {

// More decimals than a value text of this program ever carries.
constexpr int MostDecimals = 17;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The prefix is the title and one blank.
bool isPrefixOf(const QString &prefix, const QString &title)
{
    return prefix.size() == title.size() + 1 && prefix.startsWith(title) && prefix.back() == u' ';
}

// The whole label is the title, a blank and the value text.
bool isLabelOf(const QString &label, const QString &title, const QString &valueText)
{
    return label.size() == title.size() + 1 + valueText.size() && label.startsWith(title) &&
           label.at(title.size()) == u' ' && label.endsWith(valueText);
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

void PointLabels::add(uint64_t number, const QString &label)
{
    if (!runs.empty() && runs.back().format.decimals < 0 && runs.back().format.prefix == label)
        return;
    runs.push_back(Run{number, LabelFormat{label, -1}});
}

void PointLabels::add(uint64_t number, const LabelFormat &format)
{
    if (!runs.empty() && runs.back().format == format)
        return;
    runs.push_back(Run{number, format});
}

void PointLabels::add(uint64_t number, const QString &title, double value, const QString &valueText)
{
    if (lastRunMakes(title, value, valueText))
        return;
    runs.push_back(Run{number, formatOf(title, value, valueText)});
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

bool PointLabels::lastRunMakes(const QString &title, double value, const QString &valueText) const
{
    if (runs.empty())
        return false;
    const LabelFormat &format = runs.back().format;
    if (format.decimals < 0)
        return isLabelOf(format.prefix, title, valueText);
    return isPrefixOf(format.prefix, title) && format.valueText(value) == valueText;
}

// A value text such as "23.50": digits, then as many decimals as follow the one
// non-digit (the decimal point). The format is kept only when it makes the very
// same text again from the value; otherwise the label is kept as it is.
LabelFormat PointLabels::formatOf(const QString &title, double value, const QString &valueText) const
{
    const QString prefix = title + QLatin1Char(' ');
    const LabelFormat fixed{prefix + valueText, -1};
    LabelFormat format{prefix, 0};
    bool pointSeen = false;
    for (qsizetype i = 0; i < valueText.size(); ++i) {
        const QChar c = valueText[i];
        if (isDigit(c) || (i == 0 && c == u'-'))
            continue;
        if (pointSeen || i == 0)
            return fixed;
        pointSeen = true;
        format.decimals = int(valueText.size() - i - 1);
        format.decimalPoint = QString(c);
    }
    if (format.decimals > MostDecimals)
        return fixed;
    // The prefix of the run before, when it is the same, is shared rather than stored again.
    if (!runs.empty() && runs.back().format.prefix == format.prefix)
        format.prefix = runs.back().format.prefix;
    return format.valueText(value) == valueText ? format : fixed;
}
