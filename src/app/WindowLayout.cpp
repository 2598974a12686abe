#include "app/WindowLayout.h"

#include "app/MainWindow.h"

#include <QSettings>
#include <QSplitter>

namespace {

const QString GeometryKey = QStringLiteral("Window/Geometry");
const QString SideSplitterKey = QStringLiteral("Window/SideSplitter");
const QString PageKey = QStringLiteral("Window/Page");
const QString GraphSplitterKey = QStringLiteral("Window/GraphSplitter");

} // namespace

namespace WindowLayout {

void restore(MainWindow &window, QSettings &settings)
{
    window.restoreGeometry(settings.value(GeometryKey).toByteArray());
    window.sideSplitter()->restoreState(settings.value(SideSplitterKey).toByteArray());
    window.setGraphSplitterState(settings.value(GraphSplitterKey).toByteArray());
    bool isNumber = false;
    const int page = settings.value(PageKey).toInt(&isNumber);
    if (isNumber && page >= MainWindow::PageMainIndex && page <= MainWindow::PageChannelsIndex)
        window.showPage(static_cast<MainWindow::Page>(page));
}

void save(const MainWindow &window, QSettings &settings)
{
    settings.setValue(GeometryKey, window.saveGeometry());
    settings.setValue(SideSplitterKey, window.sideSplitter()->saveState());
    settings.setValue(PageKey, int(window.currentPage()));
    const QByteArray graphSplitter = window.graphSplitterState();
    if (!graphSplitter.isEmpty())
        settings.setValue(GraphSplitterKey, graphSplitter);
    settings.sync();
}

} // namespace WindowLayout
