#include "charts/grid/RowNumberHeader.h"

#include <QEvent>

RowNumberHeader::RowNumberHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent) {}

QSize RowNumberHeader::sectionSizeFromContents(int) const
{
    const int last = count() - 1;
    if (last < 0)
        return QHeaderView::sectionSizeFromContents(0);
    const int digits = int(QString::number(last).size());
    if (digits != measuredDigits) {
        measuredSize = QHeaderView::sectionSizeFromContents(last);
        measuredDigits = digits;
    }
    return measuredSize;
}

void RowNumberHeader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        measuredDigits = -1;
    QHeaderView::changeEvent(event);
}
