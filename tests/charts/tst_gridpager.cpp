/*
 * Fills the Charts page with a curve longer than a grid page and steps through it with the pager's
 * buttons, its number box and the keyboard. Point i is given the value i, so a cell's value shows
 * which point it belongs to and can be compared with the row number beside it. A new page is built
 * and shown for each test and torn down after it.
 */
#include "charts/grid/GridPager.h"
#include "charts/grid/ValueGridModel.h"
#include "charts/model/ChartModel.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/ChartsPage.h"
#include "tests/charts/support/TempHome.h"

#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {
constexpr int Page = ValueGridModel::PageRows;
// Three full pages and a rest of 12345 points, so there are four pages and the last is clearly
// shorter.
constexpr int Points = 3 * Page + 12345;

// Adds the points inside one update, so the model announces them together and not one by one, then
// redraws at once so that the tests start from a settled page.
void fillCurve(ChartsPage &page, int points)
{
    ChartModel &model = *page.chartModel();
    model.beginUpdate();
    ChartSeries *series = model.addSeries(QStringLiteral("Flow"), 0x00FFFF);
    for (int i = 0; i < points; ++i)
        series->addPoint(45000 + i / 86400.0, i);
    model.endUpdate();
    page.chart()->replotNow();
}

// The point number and value in the grid's first row in sight.
QPair<QString, QString> firstRowInSight(QTableView &grid)
{
    // Takes the row one pixel inside the viewport's corner, which follows the scroll position. At
    // least one row must be in sight.
    const QModelIndex cell = grid.indexAt(QPoint(1, 1));
    return {grid.model()->headerData(cell.row(), Qt::Vertical).toString(),
            grid.model()->data(grid.model()->index(cell.row(), 1)).toString()};
}

// The row header is wide enough for the page's last point number and the margins around it.
bool rowNumbersFit(QTableView &grid)
{
    // Lets a pending change of the header width happen before it is measured.
    QApplication::processEvents();
    const QHeaderView &header = *grid.verticalHeader();
    // Row numbers rise down the page, so the last one has the most digits.
    const QString last = grid.model()->headerData(grid.model()->rowCount() - 1, Qt::Vertical).toString();
    const int margins = 2 * header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    return header.width() >= header.fontMetrics().horizontalAdvance(last) + margins;
}
} // namespace

// The Charts page's value grid pages through a long curve: the switch below it,
// what each page shows, and a switch that stays away while one page holds it all.
class TestGridPager : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hiddenWhileOnePageHoldsThePoints();
    void stepsAndJumpsThroughTheCurve();
    void keysStepThePagesInTheGrid();
    void rowNumbersShowWholeOnEveryPage();

private:
    // Declared before the page, so the page is destroyed first even without cleanup.
    std::unique_ptr<TempHome> home;
    std::unique_ptr<ChartsPage> page;
};

void TestGridPager::init()
{
    home = std::make_unique<TempHome>();
    page = std::make_unique<ChartsPage>();
    page->resize(900, 700);
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
}

void TestGridPager::cleanup()
{
    // The page goes first, while its temporary home still exists.
    page.reset();
    home.reset();
}

// 500 points fit on one page, so the pager stays hidden and the grid holds them all.
void TestGridPager::hiddenWhileOnePageHoldsThePoints()
{
    fillCurve(*page, 500);
    QVERIFY(!page->gridPager()->isVisible());
    QCOMPARE(page->valueGrid()->model()->rowCount(), 500);
}

void TestGridPager::stepsAndJumpsThroughTheCurve()
{
    fillCurve(*page, Points);
    GridPager &pager = *page->gridPager();
    QTableView &grid = *page->valueGrid();
    QTRY_VERIFY(pager.isVisible());
    QCOMPARE(grid.model()->rowCount(), Page);
    QCOMPARE(pager.pageBox()->maximum(), 4);
    QVERIFY(!pager.previousButton()->isEnabled());
    // Points count from 0 while the pages in the box count from 1.
    QCOMPARE(firstRowInSight(grid), qMakePair(QStringLiteral("0"), QStringLiteral("0")));

    QTest::mouseClick(pager.nextButton(), Qt::LeftButton);
    QCOMPARE(pager.pageBox()->value(), 2);
    // Page 2 opens at point number Page, scrolled to its top, and ends at 2 * Page - 1, the number
    // the label must show in the locale's format.
    QCOMPARE(firstRowInSight(grid), qMakePair(QString::number(Page), QString::number(Page)));
    QVERIFY(pager.pointsLabel()->text().contains(QLocale().toString(2 * Page - 1)));

    // The last page, typed: only the points left.
    pager.pageBox()->selectAll();
    // With the old number selected, typing replaces it; Return then commits the entry.
    QTest::keyClicks(pager.pageBox(), QStringLiteral("4"));
    QTest::keyClick(pager.pageBox(), Qt::Key_Return);
    QCOMPARE(grid.model()->rowCount(), 12345);
    QVERIFY(!pager.nextButton()->isEnabled());
    grid.scrollToBottom();
    QApplication::processEvents();
    const QModelIndex last = grid.indexAt(QPoint(1, grid.viewport()->height() - 2));
    QVERIFY(last.isValid());
    // Row numbers continue across pages: row r of the fourth page is point 3 * Page + r.
    QCOMPARE(grid.model()->headerData(last.row(), Qt::Vertical).toInt(), 3 * Page + last.row());
    QCOMPARE(grid.model()->data(grid.model()->index(grid.model()->rowCount() - 1, 1)).toString(),
             QString::number(Points - 1));
    // The row numbers are wide enough for the last point's.
    QVERIFY(grid.verticalHeader()->width() >= grid.verticalHeader()->fontMetrics().horizontalAdvance("312345"));

    QTest::mouseClick(pager.previousButton(), Qt::LeftButton);
    QCOMPARE(pager.pageBox()->value(), 3);
    QCOMPARE(grid.model()->rowCount(), Page);
}

// Ctrl with Page Down or Page Up changes the page, here 1 to 2 to 3 and back to 2.
void TestGridPager::keysStepThePagesInTheGrid()
{
    fillCurve(*page, Points);
    GridPager &pager = *page->gridPager();
    QTableView &grid = *page->valueGrid();
    grid.setFocus();
    // The focus may arrive only after the window is active, and the keys are meant for a focused
    // grid.
    QTRY_VERIFY(grid.hasFocus());
    QTest::keyClick(&grid, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(pager.pageBox()->value(), 2);
    QCOMPARE(firstRowInSight(grid).first, QString::number(Page));
    QTest::keyClick(&grid, Qt::Key_PageDown, Qt::ControlModifier);
    QTest::keyClick(&grid, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(pager.pageBox()->value(), 2);
    // Page Down alone still moves within the page.
    QTest::keyClick(&grid, Qt::Key_PageDown);
    QCOMPARE(pager.pageBox()->value(), 2);
}

// Pages 1 to 3 have equal row counts, so the header cannot rely on a changed count to adjust its
// width. Their last numbers are Page - 1, 2 * Page - 1 and 3 * Page - 1.
void TestGridPager::rowNumbersShowWholeOnEveryPage()
{
    // Pages of as many rows as the first one, numbered with a digit more.
    fillCurve(*page, Points);
    GridPager &pager = *page->gridPager();
    QTableView &grid = *page->valueGrid();
    QVERIFY(rowNumbersFit(grid));
    for (int shown = 2; shown <= 3; ++shown) {
        QTest::mouseClick(pager.nextButton(), Qt::LeftButton);
        QCOMPARE(pager.pageBox()->value(), shown);
        QCOMPARE(grid.model()->rowCount(), Page);
        QVERIFY2(rowNumbersFit(grid), qPrintable(QStringLiteral("page %1").arg(shown)));
    }
}

QTEST_MAIN(TestGridPager)
#include "tst_gridpager.moc"
