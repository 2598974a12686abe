// How long one export of a chart holding a 90000-point curve takes, per
// format, at the export dialog's usual size (figures in milliseconds).
#include "charts/export/ChartExport.h"
#include "charts/model/ChartModel.h"
#include "charts/plot/ChartView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ChartModel model;
    ChartView view(&model);
    view.resize(1200, 700);
    ChartSeries *curve = model.addSeries(QStringLiteral("Flow"), 0x00FFFF);
    constexpr double Start = 44986.5;
    constexpr double TenMs = 0.01 / 86400.0;
    for (int i = 0; i < ChartSeries::MaxLivePoints; ++i)
        curve->addPoint(Start + i * TenMs, std::sin(i * 0.001) * 100 + std::sin(i * 0.37) * 5);

    QTemporaryDir dir;
    std::printf("%-12s %10s %12s\n", "format", "ms", "bytes");
    for (const ExportFormatInfo &info : ChartExport::formats()) {
        const QString path = dir.filePath(QStringLiteral("chart.") + info.extensions.first());
        QString error;
        QElapsedTimer timer;
        timer.start();
        const bool written = ChartExport::exportChart(view, info.format, path, QSize(1200, 700), error);
        const qint64 elapsed = timer.elapsed();
        if (!written) {
            std::printf("%-12s failed: %s\n", qPrintable(info.name), qPrintable(error));
            continue;
        }
        std::printf("%-12s %10lld %12lld\n", qPrintable(info.name), elapsed, QFileInfo(path).size());
    }
    return 0;
}
