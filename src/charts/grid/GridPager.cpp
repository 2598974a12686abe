/*
 * Keeps a row of page controls in step with a ValueGridModel. The buttons, the spin box and the
 * shortcuts only ask the model for another page; the model answers with pagesChanged, and
 * showPages then writes the new state into the controls. The pager stores no page of its own, so
 * the model remains the single source. The model counts pages from 0, the spin box from 1.
 */
#include "charts/grid/GridPager.h"

#include "charts/grid/ValueGridModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

GridPager::GridPager(ValueGridModel *gridModel, QWidget *parent) : QWidget(parent), model(gridModel)
{
    setObjectName(QStringLiteral("gridPager"));
    m_previous = new QToolButton(this);
    m_previous->setObjectName(QStringLiteral("previousPage"));
    m_previous->setArrowType(Qt::LeftArrow);
    m_previous->setToolTip(tr("Previous page of points"));
    m_previous->setAccessibleName(tr("Previous page"));
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("nextPage"));
    m_next->setArrowType(Qt::RightArrow);
    m_next->setToolTip(tr("Next page of points"));
    m_next->setAccessibleName(tr("Next page"));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    m_pageBox->setAccessibleName(tr("Page"));
    m_pageBox->setToolTip(tr("The page of points shown in the grid"));
    m_pageBox->setKeyboardTracking(false); // a page number typed is shown once it is whole
    m_pageCount = new QLabel(this);
    m_points = new QLabel(this);
    m_points->setObjectName(QStringLiteral("pagePoints"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_previous);
    layout->addWidget(new QLabel(tr("Page"), this));
    layout->addWidget(m_pageBox);
    layout->addWidget(m_pageCount);
    layout->addWidget(m_next);
    layout->addSpacing(12);
    layout->addWidget(m_points);
    layout->addStretch(1);

    // No range check is needed here or at the shortcuts, because setPage clamps the page and
    // ignores a request for the one already shown.
    connect(m_previous, &QToolButton::clicked, this, [this] { model->setPage(model->page() - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { model->setPage(model->page() + 1); });
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int shown) { model->setPage(shown - 1); });
    connect(model, &ValueGridModel::pagesChanged, this, &GridPager::showPages);
    // pagesChanged reports only later changes, so the state the model already has is fetched once
    // here.
    showPages();
}

// The shortcuts are children of the grid and go with it, while their connections end with the
// pager. They work from the model's page, not from the buttons. Call it once per grid, since a
// second call would add the same keys again.
void GridPager::addKeysTo(QWidget *grid)
{
    const auto step = [this, grid](const QKeySequence &keys, int by) {
        auto *shortcut = new QShortcut(keys, grid);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, by] { model->setPage(model->page() + by); });
    };
    step(QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
    step(QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
}

void GridPager::showPages()
{
    const int pages = model->pageCount();
    const int page = model->page();
    {
        // setRange and setValue would otherwise emit valueChanged and call setPage from within the
        // model's own notification. With the box on 5 and only 3 pages left, setRange alone
        // already changes the value.
        const QSignalBlocker quiet(m_pageBox);
        m_pageBox->setRange(1, pages);
        m_pageBox->setValue(page + 1);
    }
    const QLocale locale;
    m_pageCount->setText(tr("of %1").arg(locale.toString(pages)));
    const int first = model->firstRow();
    // Points are numbered from 0 and the last page may be partly filled: with 250000 points, page
    // 2 starts at 200000 and ends at min(250000, 300000) - 1 = 249999.
    const int last = std::min(model->pointCount(), first + ValueGridModel::PageRows) - 1;
    m_points->setText(tr("points %1 to %2 of %3")
                          .arg(locale.toString(first), locale.toString(last), locale.toString(model->pointCount())));
    m_previous->setEnabled(page > 0);
    m_next->setEnabled(page + 1 < pages);
    setVisible(pages > 1);
}
