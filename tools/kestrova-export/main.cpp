// kestrova-export: charts from stored files, without a window.
#include "charts/export/ChartExport.h"
#include "charts/model/ChartModel.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/ChartsPage.h"
#include "tools/kestrova-export/ChartInput.h"
#include "tools/kestrova-export/ExportOptions.h"
#include "tools/kestrova-export/SeriesSummary.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

void tell(const QString &message)
{
    std::fprintf(stderr, "kestrova-export: %s\n", qPrintable(QString(message).replace(QLatin1Char('\n'), QLatin1Char(' '))));
}

int fail(const QString &message)
{
    tell(message);
    return 1;
}

// Scripts read standard error for the one line of a failure; Qt's own notes
// (no runtime folder, font fallbacks) would only be noise there.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "kestrova-export: %s\n", qPrintable(message));
}

} // namespace

int main(int argc, char *argv[])
{
    // Rendering needs no display: unless told otherwise, Qt draws off screen.
    qInstallMessageHandler(quietMessages);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    QString error;
    const std::optional<ExportOptions> options = ExportOptions::parse(QApplication::arguments(), error);
    if (!options)
        return fail(error + QStringLiteral(" (--help shows the usage)"));
    if (options->help) {
        std::fputs(qPrintable(ExportOptions::usage()), stdout);
        return 0;
    }

    std::optional<ExportFormat> format;
    if (!options->summary) {
        format = options->format.isEmpty() ? ChartExport::formatOfPath(options->output)
                                           : ChartExport::formatFromName(options->format);
        if (!format)
            return fail(QStringLiteral("Unknown format \"%1\"; known: jpg png gif pcx vml pdf eps svg txt csv xml tee.")
                            .arg(options->format.isEmpty() ? QFileInfo(options->output).suffix() : options->format));
    }

    // The chart of the Charts page, with its fixed look and the colours conf.ini gives it.
    ChartsPage page;
    page.applyStoredColours();
    ChartView &chart = *page.chart();
    chart.resize(options->size);
    QString notice;
    if (!readChartInput(options->input, options->folders, chart, error, notice))
        return fail(error);
    // What was left out is said, but what could be read is written all the same.
    if (!notice.isEmpty())
        tell(notice);
    const ChartModel &model = *chart.model();

    if (options->summary) {
        for (int i = 0; i < model.seriesCount(); ++i)
            std::printf("%s\n", seriesSummaryLine(*model.series(i)).toUtf8().constData());
        return 0;
    }
    if (!ChartExport::exportChart(chart, *format, options->output, options->size, error))
        return fail(error);
    return 0;
}
