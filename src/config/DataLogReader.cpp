#include "config/DataLogReader.h"

#include <QFile>

#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

constexpr int HeaderLines = 3;
// Longer fields are not numbers the log writes; they mark a damaged line.
constexpr qsizetype MaxNumberLength = 64;

// A real number in the log's notation, without going through a locale.
std::optional<double> parseNumber(QByteArrayView field, char decimalPoint)
{
    if (field.isEmpty() || field.size() > MaxNumberLength)
        return std::nullopt;
    std::array<char, MaxNumberLength> text{};
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == decimalPoint)
            text[size_t(i)] = '.';
        else if (c == 'e' || c == 'E' || c == '-' || c == '+' || (c >= '0' && c <= '9'))
            text[size_t(i)] = c;
        else
            return std::nullopt; // also a '.' that is not the log's separator
    }
    const char *begin = text.data();
    const char *end = begin + field.size();
    if (*begin == '+')
        ++begin; // from_chars takes no plus sign
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value, std::chars_format::general);
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void parseDataLine(QByteArrayView line, char decimalPoint, bool keepText, DataLogPoints &points)
{
    const qsizetype first = line.indexOf(';');
    if (first < 0)
        return;
    const qsizetype second = line.sliced(first + 1).indexOf(';');
    if (second < 0)
        return;
    const QByteArrayView time = line.sliced(first + 1, second);
    const QByteArrayView value = line.sliced(first + 1 + second + 1);
    if (value.contains(';'))
        return;
    const std::optional<double> x = parseNumber(time, decimalPoint);
    const std::optional<double> y = parseNumber(value, decimalPoint);
    if (!x || !y)
        return;
    points.x.push_back(*x);
    points.y.push_back(*y);
    if (keepText)
        points.valueTexts.push_back(QString::fromLocal8Bit(value));
}

} // namespace

DataLogPoints parseDataLog(QByteArrayView content, QChar decimalPoint, DataLogPoints::Texts texts)
{
    const bool keepTexts = texts == DataLogPoints::Texts::Kept;
    DataLogPoints points;
    // The writer only uses the locale's one-byte separators ('.' or ',').
    if (decimalPoint.unicode() > 0x7f)
        return points;
    const char separator = char(decimalPoint.unicode());

    // About 30 bytes per line: reserve once instead of growing line by line.
    const size_t estimate = size_t(content.size() / 28 + 1);
    points.x.reserve(estimate);
    points.y.reserve(estimate);
    if (keepTexts)
        points.valueTexts.reserve(estimate);

    int lineIndex = 0;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.sliced(start).indexOf('\n');
        const qsizetype next = end < 0 ? content.size() : start + end + 1;
        QByteArrayView line = content.sliced(start, (end < 0 ? content.size() : start + end) - start);
        if (line.endsWith('\r'))
            line.chop(1);
        if (lineIndex >= HeaderLines && !line.isEmpty())
            parseDataLine(line, separator, keepTexts, points);
        ++lineIndex;
        start = next;
    }
    return points;
}

DataLogPoints readDataLogFile(const QString &path, QChar decimalPoint, DataLogPoints::Texts texts)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray content = file.readAll();
    return parseDataLog(content, decimalPoint, texts);
}
