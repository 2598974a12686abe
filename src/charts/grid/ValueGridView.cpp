/*
 * Skips the full layout when rows were only added below the visible part. The model's signals set
 * two flags, and doItemsLayout, which the base class calls later, reads and clears them. Several
 * changes may gather before one layout, and a single one of the other kind is enough to make it a
 * full one.
 */
#include "charts/grid/ValueGridView.h"

#include "charts/grid/SteadyScrollBar.h"

ValueGridView::ValueGridView(QWidget *parent) : QTableView(parent)
{
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
}

void ValueGridView::setModel(QAbstractItemModel *newModel)
{
    // Signals of the former model must no longer set the flags for the new one.
    if (model())
        disconnect(model(), nullptr, this, nullptr);
    otherChange = true;
    QTableView::setModel(newModel);
    if (!newModel)
        return;
    connect(newModel, &QAbstractItemModel::rowsInserted, this, &ValueGridView::onRowsInserted);
    const auto changed = [this] { otherChange = true; };
    connect(newModel, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(newModel, &QAbstractItemModel::rowsMoved, this, changed);
    connect(newModel, &QAbstractItemModel::columnsInserted, this, changed);
    connect(newModel, &QAbstractItemModel::columnsRemoved, this, changed);
    connect(newModel, &QAbstractItemModel::columnsMoved, this, changed);
    connect(newModel, &QAbstractItemModel::modelReset, this, changed);
    connect(newModel, &QAbstractItemModel::layoutChanged, this, changed);
}

void ValueGridView::onRowsInserted(const QModelIndex &parent, int first)
{
    // The row at the bottom edge of the view; none when the rows end above it.
    const int lastInSight = rowAt(viewport()->height() - 1);
    if (!parent.isValid() && lastInSight >= 0 && first > lastInSight)
        onlyRowsOutOfSight = true;
    else
        otherChange = true;
}

void ValueGridView::doItemsLayout()
{
    // With neither flag set, the layout was asked for by something other than the model's rows and
    // columns and is done in full.
    const bool outOfSight = onlyRowsOutOfSight && !otherChange;
    onlyRowsOutOfSight = false;
    otherChange = false;
    if (outOfSight)
        updateGeometries();
    else
        QTableView::doItemsLayout();
}
