#pragma once

#include <QHeaderView>
#include <QSize>

// The row header of a value grid: its labels are the point numbers, so every
// section is as wide as the last one's number, which is measured once per number
// of digits instead of once per visible row each time rows come.
class RowNumberHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit RowNumberHeader(QWidget *parent = nullptr);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent *event) override;

private:
    mutable int measuredDigits = -1;
    mutable QSize measuredSize;
};
