#pragma once

#include <QMarginsF>

class ChartView;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

// Printing a chart: the chart as displayed (series, axes, zoom, legend), laid
// out anew on the page's printable area inside margins given in percent of
// the page (left, top, right, bottom), its texts and lines at their sizes on
// screen, so a point of type is a point on paper.
namespace ChartPrinting {

// The Charts page's print margins.
inline const QMarginsF ChartsPageMargins(17, 28, 13, 24);

// Sets the printer's page margins to the percentages of its current paper,
// so the page set-up shows them and the operator can change them.
void setMarginsInPercent(QPrinter &printer, const QMarginsF &percent);
// Prints one page: the chart fills the printer's printable area.
void printChart(ChartView &view, QPrinter &printer);
// "Print Preview" for the chart, with the printer set-up, page set-up
// (paper, orientation, margins) and printing that Qt's preview offers. The
// page starts turned the way the chart is on screen (landscape for a wide
// chart). It does not block, owns its printer and deletes itself when closed.
QPrintPreviewDialog *openPrintPreview(ChartView &view, const QMarginsF &marginsPercent, QWidget *parent);

} // namespace ChartPrinting
