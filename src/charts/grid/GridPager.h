#pragma once

#include <QWidget>

class QLabel;
class QSpinBox;
class QToolButton;
class ValueGridModel;

// The page switch under a value grid whose points fill more than one page: the
// previous and next page, the page shown (typed or stepped, counted from 1), the
// number of pages and which points this page holds. Hidden while every point
// fits on one page. In the grid, Ctrl+Page Up and Ctrl+Page Down step the pages.
class GridPager : public QWidget {
    Q_OBJECT
public:
    explicit GridPager(ValueGridModel *model, QWidget *parent = nullptr);

    // The keys that step the pages while `grid` (or a child of it) has the focus.
    void addKeysTo(QWidget *grid);

    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QSpinBox *pageBox() const { return m_pageBox; }
    QLabel *pointsLabel() const { return m_points; }

private:
    void showPages();

    ValueGridModel *model = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageCount = nullptr;
    QLabel *m_points = nullptr;
};
