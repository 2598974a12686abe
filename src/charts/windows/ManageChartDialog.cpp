#include "charts/windows/ManageChartDialog.h"

#include "charts/model/ChartModel.h"
#include "charts/plot/ChartColours.h"
#include "charts/plot/ChartView.h"
#include "charts/plot/ColourValue.h"
#include "config/KestrovaPaths.h"
#include "config/MessageSeam.h"

#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <qcustomplot.h>

namespace {
constexpr int ItemHeight = 24;
const QString ColourProperty = QStringLiteral("swatchColour");
} // namespace

ManageChartDialog::ManageChartDialog(ChartView *chartView, QWidget *parent) : QDialog(parent), chart(chartView)
{
    setObjectName(QStringLiteral("manageChartDialog"));
    setWindowTitle(QStringLiteral("Manage Chart"));
    setFixedSize(408, 275);

    auto *channelsLabel = new QLabel(QStringLiteral("Channels"));
    channelsLabel->setObjectName(QStringLiteral("channelsLabel"));
    seriesList = new QListWidget;
    seriesList->setObjectName(QStringLiteral("seriesList"));
    seriesList->setSelectionMode(QAbstractItemView::SingleSelection);
    seriesList->setAccessibleName(QStringLiteral("Channels"));
    channelsLabel->setBuddy(seriesList);
    removeButton = new QPushButton(QStringLiteral("Remove"));
    removeButton->setObjectName(QStringLiteral("removeButton"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(channelsLabel, 0, 0);
    layout->addWidget(seriesList, 1, 0, 4, 1);
    layout->addWidget(removeButton, 5, 0);
    const auto addColourRow = [&](int row, const QString &name, const QString &text, QFrame *&swatch) {
        auto *button = new QPushButton(text);
        button->setObjectName(name + QStringLiteral("Button"));
        swatch = new QFrame;
        swatch->setObjectName(name + QStringLiteral("Swatch"));
        swatch->setFrameShape(QFrame::Box);
        swatch->setFixedSize(40, 22);
        swatch->setAutoFillBackground(true);
        swatch->setAccessibleName(text);
        layout->addWidget(button, row, 1);
        layout->addWidget(swatch, row, 2);
        return button;
    };
    QPushButton *backgroundButton =
        addColourRow(1, QStringLiteral("backgroundColour"), QStringLiteral("Background Color"), backgroundSwatchFrame);
    QPushButton *gridButton = addColourRow(2, QStringLiteral("gridColour"), QStringLiteral("Grid Color"), gridSwatchFrame);
    QPushButton *axisButton = addColourRow(3, QStringLiteral("axisColour"), QStringLiteral("Axis Color"), axisSwatchFrame);
    layout->setColumnStretch(0, 1);
    layout->setRowStretch(4, 1);

    connect(removeButton, &QPushButton::clicked, this, &ManageChartDialog::removeSelectedSeries);
    connect(backgroundButton, &QPushButton::clicked, this, &ManageChartDialog::pickBackgroundColour);
    connect(gridButton, &QPushButton::clicked, this, &ManageChartDialog::pickGridColour);
    connect(axisButton, &QPushButton::clicked, this, &ManageChartDialog::pickAxisColour);
    if (chart) {
        connect(chart->model(), &ChartModel::seriesListChanged, this, &ManageChartDialog::refreshSeriesList);
        connect(chart->model(), &ChartModel::lookChanged, this, &ManageChartDialog::refreshSeriesList);
    }
    refreshSeriesList();
}

QColor ManageChartDialog::backgroundSwatch() const
{
    return swatchColour(backgroundSwatchFrame);
}

QColor ManageChartDialog::gridSwatch() const
{
    return swatchColour(gridSwatchFrame);
}

QColor ManageChartDialog::axisSwatch() const
{
    return swatchColour(axisSwatchFrame);
}

void ManageChartDialog::setSwatch(QFrame *swatch, const QColor &colour)
{
    swatch->setProperty(ColourProperty.toLatin1().constData(), colour);
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, colour);
    swatch->setPalette(palette);
}

QColor ManageChartDialog::swatchColour(const QFrame *swatch)
{
    return swatch->property(ColourProperty.toLatin1().constData()).value<QColor>();
}

void ManageChartDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!chart)
        return;
    // The swatches start with the chart's own colours.
    const QCustomPlot *plot = chart->plot();
    setSwatch(backgroundSwatchFrame, plot->axisRect()->backgroundBrush().color());
    setSwatch(gridSwatchFrame, plot->yAxis->grid()->pen().color());
    setSwatch(axisSwatchFrame, plot->yAxis->basePen().color());
    refreshSeriesList();
}

void ManageChartDialog::refreshSeriesList()
{
    const int selected = seriesList->currentRow();
    seriesList->clear();
    if (!chart)
        return;
    const ChartModel *model = chart->model();
    for (int i = 0; i < model->seriesCount(); ++i) {
        const ChartSeries *series = model->series(i);
        auto *item = new QListWidgetItem(series->title(), seriesList);
        item->setSizeHint(QSize(0, ItemHeight));
        QPixmap mark(12, 12);
        mark.fill(colourFromValue(series->colour()));
        item->setIcon(QIcon(mark));
    }
    seriesList->setCurrentRow(std::min(selected, seriesList->count() - 1));
    removeButton->setEnabled(seriesList->count() > 0);
}

void ManageChartDialog::removeSelectedSeries()
{
    const int row = seriesList->currentRow();
    if (!chart || row < 0)
        return;
    chart->model()->removeSeriesAt(row);
}

std::optional<QColor> ManageChartDialog::chooseColour(const QColor &current)
{
    const QColor chosen = QColorDialog::getColor(current, this);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

void ManageChartDialog::pickColour(QFrame *swatch)
{
    if (const std::optional<QColor> chosen = chooseColour(swatchColour(swatch)))
        setSwatch(swatch, *chosen);
    // Confirmed or not, the chart and conf.ini take the swatches' colours.
    applyChartColours(backgroundSwatch(), gridSwatch(), axisSwatch());
}

void ManageChartDialog::pickBackgroundColour()
{
    pickColour(backgroundSwatchFrame);
}

void ManageChartDialog::pickGridColour()
{
    pickColour(gridSwatchFrame);
}

void ManageChartDialog::pickAxisColour()
{
    pickColour(axisSwatchFrame);
}

void ManageChartDialog::applyChartColours(const QColor &background, const QColor &grid, const QColor &axis)
{
    if (!chart)
        return;
    ::applyChartColours(*chart, background, grid, axis);
    QString error;
    if (!storeChartColours(KestrovaPaths::confFile(), background, grid, axis, error))
        MessageSeam::current().show(QStringLiteral("Error"), error);
}
