#pragma once

#include <QTableView>

// The table view of a value grid. Rows are appended with nearly every redraw of
// the chart above it; while they land below the rows in sight, only the scroll bar
// and the row header change, so the cells in sight are not painted again (nor the
// scroll bar, while its handle stays as it is: SteadyScrollBar). Any
// other change of the rows or columns lays the view out and paints it as usual.
class ValueGridView : public QTableView {
    Q_OBJECT
public:
    explicit ValueGridView(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

protected:
    void doItemsLayout() override;

private:
    void onRowsInserted(const QModelIndex &parent, int first);

    // Since the last layout: rows came only below the last row in sight.
    bool onlyRowsOutOfSight = false;
    // Since the last layout: something else changed the rows or columns.
    bool otherChange = false;
};
