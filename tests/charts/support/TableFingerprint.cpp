#include "tests/charts/support/TableFingerprint.h"

#include <bit>

QByteArray tableFingerprint(const CsvTable &table)
{
    QByteArray text = table.error.toUtf8() + '|' + table.titles.join('|').toUtf8() + '|' + QByteArray::number(table.rows) + '\n';
    for (const CurvePoints &column : table.columns) {
        text += "column, out of order " + QByteArray::number(column.disorder()) + '\n';
        for (const QCPGraphData &point : column.stored())
            text += QByteArray::number(std::bit_cast<quint64>(point.key), 16) + ' ' +
                    QByteArray::number(std::bit_cast<quint64>(point.value), 16) + '\n';
    }
    return text;
}
