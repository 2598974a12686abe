#include "charts/export/ChartPrinting.h"

#include "charts/export/ChartRender.h"
#include "charts/plot/ChartView.h"

#include <QPicture>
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
    // The chart is recorded at the screen's resolution with the printable
    // area's size in inches, so it is laid out (and its fonts sized) as it would
    // be on a screen of that size; a picture keeps its texts and lines as such
    // and is played back at the printer's resolution.
    const QRectF area = printer.pageLayout().paintRect(QPageLayout::Inch);
    QPicture picture;
    const QSize logical(qRound(area.width() * picture.logicalDpiX()), qRound(area.height() * picture.logicalDpiY()));
    {
        QCPPainter recorder(&picture);
        ChartRender::draw(view, recorder, logical, true);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    // The painter's origin is already the printable area's corner.
    painter.drawPicture(0, 0, picture);
    painter.end();
}

QPrintPreviewDialog *openPrintPreview(ChartView &view, const QMarginsF &marginsPercent, QWidget *parent)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    const QSize shown = view.size();
    printer->setPageOrientation(shown.width() > shown.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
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
