#include "charts/export/ChartPrinting.h"

#include "charts/export/ChartRender.h"
#include "charts/plot/ChartView.h"

#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <qcustomplot.h>

#include <memory>

namespace ChartPrinting {

void setMarginsInPercent(QPrinter &printer, const QMarginsF &percent)
{
    const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
    const QMarginsF millimetres(paper.width() * percent.left() / 100, paper.height() * percent.top() / 100,
                                paper.width() * percent.right() / 100, paper.height() * percent.bottom() / 100);
    printer.setPageMargins(millimetres, QPageLayout::Millimeter);
}

void printChart(ChartView &view, QPrinter &printer)
{
    QCPPainter painter;
    if (!painter.begin(&printer))
        return;
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    // The chart is drawn at its screen size and stretched to the area, so its
    // texts and lines keep their proportions to the curves.
    QSize logical = view.plot()->size();
    if (logical.width() < 100 || logical.height() < 100)
        logical = QSize(1024, 640);
    // The painter's origin is already the printable area's corner.
    painter.scale(area.width() / logical.width(), area.height() / logical.height());
    ChartRender::draw(view, painter, logical, true);
    painter.end();
}

QPrintPreviewDialog *openPrintPreview(ChartView &view, const QMarginsF &marginsPercent, QWidget *parent)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    setMarginsInPercent(*printer, marginsPercent);
    auto *dialog = new QPrintPreviewDialog(printer.get(), parent);
    dialog->setObjectName(QStringLiteral("printPreviewDialog"));
    dialog->setWindowTitle(QStringLiteral("Print Preview"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ChartView> chart(&view);
    // The printer lives as long as the dialog that paints on it.
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [chart, printer](QPrinter *target) {
        if (chart)
            printChart(*chart, *target);
    });
    dialog->open();
    return dialog;
}

} // namespace ChartPrinting
