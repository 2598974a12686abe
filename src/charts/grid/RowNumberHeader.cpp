/*
 * Sizes all sections by the last row's label and keeps that size until the label's length changes
 * or the font or style does.
 */
#include "charts/grid/RowNumberHeader.h"

#include <QEvent>

RowNumberHeader::RowNumberHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent) {}

QSize RowNumberHeader::sectionSizeFromContents(int) const
{
    // An empty header has no last label to ask the model for, so the base class decides.
    const int last = count() - 1;
    if (last < 0)
        return QHeaderView::sectionSizeFromContents(0);
    // The rows of a paged grid are numbered from the page's first point.
    const int digits = int(model()->headerData(last, orientation()).toString().size());
    if (digits != measuredDigits) {
        measuredSize = QHeaderView::sectionSizeFromContents(last);
        measuredDigits = digits;
    }
    return measuredSize;
}

void RowNumberHeader::changeEvent(QEvent *event)
{
    // The same digits take another width in a new font or style; -1 matches no label length, so
    // the next call measures again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        measuredDigits = -1;
    QHeaderView::changeEvent(event);
}
