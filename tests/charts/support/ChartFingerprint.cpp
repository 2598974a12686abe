#include "tests/charts/support/ChartFingerprint.h"

#include "charts/model/ChartModel.h"

#include <bit>

QByteArray chartFingerprint(const ChartModel &model)
{
    QByteArray text;
    for (int s = 0; s < model.seriesCount(); ++s) {
        const ChartSeries &series = *model.series(s);
        text += series.title().toUtf8() + '\n';
        for (int i = 0; i < series.count(); ++i)
            text += QByteArray::number(std::bit_cast<quint64>(series.point(i).x), 16) + ' ' +
                    QByteArray::number(std::bit_cast<quint64>(series.point(i).y), 16) +
                    (series.point(i).isNull ? " gap\n" : "\n");
    }
    return text;
}
