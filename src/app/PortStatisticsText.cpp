/*
 * Turns statistics figures into display text: captions and cells for a table, and a summary of
 * several lines. The helpers in the unnamed namespace format numbers through QLocale, so
 * separators follow the default locale, and a figure without a value becomes a dash. Nothing is
 * kept between calls.
 */
#include "app/PortStatisticsText.h"

#include <QLocale>

namespace {

const QString NoFigure = QStringLiteral("–");

QString count(uint64_t value)
{
    return QLocale().toString(qulonglong(value));
}

QString decimal(double value, int decimals)
{
    return QLocale().toString(value, 'f', decimals);
}

// Milliseconds: two decimals below 10 ms, one below 100 ms, whole above.
QString milliseconds(const std::optional<double> &ms)
{
    if (!ms)
        return NoFigure;
    // The value before rounding picks the decimals: 9.996 is below 10 and gives 10.00, while 10
    // gives 10.0 and 100 gives 100.
    return decimal(*ms, *ms < 10 ? 2 : *ms < 100 ? 1 : 0);
}

QString percent(const std::optional<double> &share)
{
    return share ? decimal(*share, 1) + QStringLiteral(" %") : NoFigure;
}

// Line share and median are left out when they have no value, instead of showing the dash. A port
// "A" with 12.5 requests/s, 200 requests, 3 time-outs and 1 exception, but neither of those two,
// reads "A: 12.5 requests/s, 4 of 200 failed".
QString portLine(const PortFigures &port)
{
    const ExchangeFigures &total = port.total;
    QStringList parts;
    parts << decimal(total.requestsPerSecond, 1) + QStringLiteral(" requests/s");
    if (total.lineBusyPercent)
        parts << QStringLiteral("line ") + percent(total.lineBusyPercent) + QStringLiteral(" busy");
    if (total.medianMs)
        parts << QStringLiteral("median ") + milliseconds(total.medianMs) + QStringLiteral(" ms");
    const uint64_t failed = total.timeOuts + total.checksumErrors + total.exceptions + total.invalidAnswers;
    parts << count(failed) + QStringLiteral(" of ") + count(total.requests) + QStringLiteral(" failed");
    return port.port + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

} // namespace

namespace PortStatisticsText {

QStringList columnCaptions()
{
    // The 11 captions after the first must stay in step with the 11 entries of cells(), which are
    // matched to them by position alone.
    return {QStringLiteral("Port / Slave"), QStringLiteral("Requests"),     QStringLiteral("Answers"),
            QStringLiteral("Time-outs"),    QStringLiteral("CRC/LRC errors"), QStringLiteral("Exceptions"),
            QStringLiteral("Invalid"),      QStringLiteral("Median ms"),    QStringLiteral("p99 ms"),
            QStringLiteral("Max ms"),       QStringLiteral("Requests/s"),   QStringLiteral("Line busy")};
}

QStringList cells(const ExchangeFigures &figures)
{
    return {count(figures.requests),
            count(figures.answers),
            count(figures.timeOuts),
            count(figures.checksumErrors),
            count(figures.exceptions),
            count(figures.invalidAnswers),
            milliseconds(figures.medianMs),
            milliseconds(figures.p99Ms),
            milliseconds(figures.maxMs),
            decimal(figures.requestsPerSecond, 1),
            percent(figures.lineBusyPercent)};
}

QString slaveCaption(uint8_t slaveId)
{
    return QStringLiteral("Slave %1").arg(slaveId);
}

QString duration(double seconds)
{
    // The fraction is cut off and the hours run on past a day: 3725.9 gives 1:02:05 and 90000
    // gives 25:00:00.
    const auto whole = qint64(seconds);
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600)
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString summary(const QList<PortFigures> &ports)
{
    if (ports.isEmpty())
        return QStringLiteral("No port is in use yet.");
    QStringList lines;
    for (const PortFigures &port : ports)
        lines << portLine(port);
    lines << QStringLiteral("View → Port Statistics shows each slave.");
    return lines.join(QLatin1Char('\n'));
}

} // namespace PortStatisticsText
