#include "tools/kestrova-export/SeriesSummary.h"

#include "charts/files/ExactNumber.h"
#include "charts/model/ChartSeries.h"

#include <algorithm>
#include <cmath>

QString seriesSummaryLine(const ChartSeries &series)
{
    double minimum = 0;
    double maximum = 0;
    double sum = 0;
    int values = 0;
    int gaps = 0;
    for (int i = 0; i < series.count(); ++i) {
        const ChartPoint &point = series.point(i);
        if (point.isNull || !std::isfinite(point.y)) {
            ++gaps;
            continue;
        }
        minimum = values == 0 ? point.y : std::min(minimum, point.y);
        maximum = values == 0 ? point.y : std::max(maximum, point.y);
        sum += point.y;
        ++values;
    }
    QString title = series.title();
    title.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QStringList fields{title, QString::number(values)};
    if (values > 0)
        fields << exactNumberText(minimum) << exactNumberText(maximum) << exactNumberText(sum / values);
    else
        fields << QString() << QString() << QString();
    fields << QString::number(gaps);
    return fields.join(QLatin1Char('\t'));
}
