#include "ChartInput.h"

#include "ChartFile.h"
#include "ChartView.h"
#include "ChartViewSettings.h"
#include "ChartXmlFile.h"

#include <QFileInfo>

bool readChartInput(const QString &path, bool folders, ChartView &chart, QString &error)
{
    Q_UNUSED(folders);
    if (!QFileInfo(path).isFile()) {
        error = QStringLiteral("The input \"%1\" does not exist or is not a file.").arg(path);
        return false;
    }
    const QString name = QFileInfo(path).fileName().toLower();
    if (name.contains(QLatin1String(".tee"))) {
        ChartSettings settings;
        if (!ChartFile::read(path, *chart.model(), settings, error))
            return false;
        applyChartSettings(chart, settings);
        return true;
    }
    if (name.contains(QLatin1String(".xml"))) {
        if (!ChartXmlFile::read(path, *chart.model(), error))
            return false;
        chart.setBottomAxisDateTimeFormat(ChartView::DateTimeFormat);
        return true;
    }
    error = QStringLiteral("\"%1\" is not a file Kestrova imports (.tee, .txt, .xls, .xml, .csv).").arg(path);
    return false;
}
