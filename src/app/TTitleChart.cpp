#include "TTitleChart.h"

#include "TChartModel.h"
#include "TChartSeries.h"
#include "TChartView.h"
#include "TTitleBanner.h"

#include <QLinearGradient>
#include <qcustomplot.h>
#include <QPainter>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace {

// Colour values are 0x00BBGGRR.
constexpr uint32_t White = 0x00FFFFFF;
constexpr uint32_t Red = 0x000000FF;
constexpr uint32_t Green = 0x0000FF00;

int randomBelow(int bound)
{
    return int(QRandomGenerator::global()->bounded(bound));
}

} // namespace

TTitleChart::TTitleChart(QWidget *parent) : QWidget(parent)
{
    setObjectName("Chart2");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 20);
    layout->setSpacing(8);
    layout->addWidget(new TTitleBanner("KESTROVA", this));

    model = new TChartModel(this);
    series = {model->AddSeries("Series2", White), model->AddSeries("Series3", Red),
              model->AddSeries("Series4", Green)};
    view = new TChartView(model, this);
    view->setObjectName("TitleChartView");
    view->SetLegendVisible(false);
    view->SetBackgroundColour(QColor(10, 10, 60));
    view->SetAxisColour(QColor(64, 128, 128));
    view->SetGridColour(QColor(40, 80, 120));
    view->SetLabelColour(Qt::white);
    view->SetDepth3D(40);
    view->SetPerspective3D(150);
    view->SetSurroundColour3D(Qt::transparent); // the dark gradient of the page shows around the box
    QLinearGradient backWall(0, 0, 0, 1);
    backWall.setCoordinateMode(QGradient::ObjectMode);
    backWall.setColorAt(0, QColor(10, 10, 60));
    backWall.setColorAt(1, QColor(64, 128, 128));
    view->Plot()->axisRect()->setBackground(QBrush(backWall));
    view->Plot()->xAxis->setTickLabels(false); // sample indexes, not times
    view->Set3D(true);
    // Series2 shows red square markers; its plot curve exists once the view has drawn.
    connect(view, &TChartView::AboutToDraw, this, [this] {
        if (QCPGraph *graph = view->GraphOf(series.at(0)))
            graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, QColor(255, 0, 0), 4));
    });
    layout->addWidget(view, 1);

    FillSampleValues();
    ApplyView();
}

TChartSeries *TTitleChart::Series(int index) const
{
    return (index >= 0 && index < SeriesCount) ? series.at(index) : nullptr;
}

void TTitleChart::FillSampleValues()
{
    model->BeginUpdate();
    for (TChartSeries *curve : series) {
        double y = 200 + randomBelow(600);
        for (int i = 0; i < PointsPerSeries; ++i) {
            curve->AddPoint(i, y);
            y += randomBelow(51) - 25;
        }
    }
    model->EndUpdate();
}

int TTitleChart::Bounce(int value, int &step, int lowest, int highest)
{
    value += step;
    if (value > highest || value < lowest)
        step = -step;
    return value;
}

void TTitleChart::Step()
{
    model->BeginUpdate();
    for (TChartSeries *curve : series) {
        const TChartPoint &last = curve->Last();
        curve->AddPoint(last.X + 1, last.Y + randomBelow(50) - 10);
        curve->DeleteOldest(1);
    }
    model->EndUpdate();

    elevation = Bounce(elevation, elevationStep, 280, 350);
    rotation = Bounce(rotation, rotationStep, 250, 350);
    zoom = Bounce(zoom, zoomStep, 2, 200);
    ApplyView();
}

void TTitleChart::ApplyView()
{
    view->SetView3D(elevation, rotation, zoom);
}

void TTitleChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient background(rect().topLeft(), rect().bottomLeft());
    background.setColorAt(0, Qt::black);
    background.setColorAt(1, QColor(0, 0, 160));
    painter.fillRect(rect(), background);
}
