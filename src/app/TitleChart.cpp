#include "app/TitleChart.h"

#include "app/TitleBanner.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ChartSeries.h"
#include "charts/plot/ChartView.h"
#include "config/NamedColours.h"

#include <QLinearGradient>
#include <qcustomplot.h>
#include <QPainter>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace {

int randomBelow(int bound)
{
    return int(QRandomGenerator::global()->bounded(bound));
}

} // namespace

TitleChart::TitleChart(QWidget *parent) : QWidget(parent)
{
    setObjectName("titleChart");
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 20);
    layout->setSpacing(8);
    layout->addWidget(new TitleBanner("KESTROVA", this));

    model = new ChartModel(this);
    m_series = {model->addSeries("Series2", NamedColour::White),
                model->addSeries("Series3", NamedColour::Red), model->addSeries("Series4", NamedColour::Lime)};
    for (ChartSeries *curve : m_series)
        curve->setXIsDateTime(false); // sample indexes, not times
    m_view = new ChartView(model, this);
    m_view->setObjectName("titleChartView");
    m_view->setLegendVisible(false);
    m_view->setBackgroundColour(QColor(10, 10, 60));
    m_view->setAxisColour(QColor(64, 128, 128));
    m_view->setGridColour(QColor(40, 80, 120));
    m_view->setLabelColour(Qt::white);
    m_view->setDepth3D(40);
    m_view->setPerspective3D(150);
    m_view->installEventFilter(this);
    QLinearGradient backWall(0, 0, 0, 1);
    backWall.setCoordinateMode(QGradient::ObjectMode);
    backWall.setColorAt(0, QColor(10, 10, 60));
    backWall.setColorAt(1, QColor(64, 128, 128));
    m_view->plot()->axisRect()->setBackground(QBrush(backWall));
    m_view->plot()->xAxis->setTickLabels(false);
    m_view->set3D(true);
    // Series2 shows red square markers; its plot curve exists once the view has drawn.
    connect(m_view, &ChartView::aboutToDraw, this, [this] {
        if (QCPGraph *graph = m_view->graphOf(m_series.at(0)))
            graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, QColor(255, 0, 0), 4));
    });
    layout->addWidget(m_view, 1);

    fillSampleValues();
    applyView();
}

ChartSeries *TitleChart::series(int index) const
{
    return (index >= 0 && index < SeriesCount) ? m_series.at(index) : nullptr;
}

void TitleChart::fillSampleValues()
{
    model->beginUpdate();
    for (ChartSeries *curve : m_series) {
        double y = 200 + randomBelow(600);
        for (int i = 0; i < PointsPerSeries; ++i) {
            curve->addPoint(i, y);
            y += randomBelow(51) - 25;
        }
    }
    model->endUpdate();
}

int TitleChart::bounce(int value, int &step, int lowest, int highest)
{
    value += step;
    if (value > highest || value < lowest)
        step = -step;
    return value;
}

void TitleChart::step()
{
    model->beginUpdate();
    for (ChartSeries *curve : m_series) {
        const ChartPoint &last = curve->last();
        curve->addPoint(last.x + 1, last.y + randomBelow(50) - 10);
        curve->deleteOldest(1);
    }
    model->endUpdate();

    m_elevation = bounce(m_elevation, elevationStep, 280, 350);
    m_rotation = bounce(m_rotation, rotationStep, 250, 350);
    m_zoom = bounce(m_zoom, zoomStep, 2, 200);
    applyView();
    // New points and the turned view make one frame, not two.
    m_view->replotNow();
}

void TitleChart::applyView()
{
    m_view->setView3D(m_elevation, m_rotation, m_zoom);
}

QLinearGradient TitleChart::backgroundShade(const QRect &area)
{
    QLinearGradient shade(area.topLeft(), area.bottomLeft());
    shade.setColorAt(0, Qt::black);
    shade.setColorAt(1, QColor(0, 0, 160));
    return shade;
}

void TitleChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundShade(rect()));
}

bool TitleChart::eventFilter(QObject *watched, QEvent *event)
{
    // Around its box the 3D view goes on with this widget's gradient, drawn in its own
    // coordinates: then the view hides this widget and each frame repaints the view alone.
    if (watched == m_view && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        m_view->setSurround3D(backgroundShade(rect().translated(-m_view->pos())));
    return QWidget::eventFilter(watched, event);
}
