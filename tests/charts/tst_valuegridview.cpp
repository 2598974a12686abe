#include "charts/grid/ValueGridView.h"

#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>

namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void appendRow(QStandardItemModel &model)
{
    model.appendRow({new QStandardItem(QString::number(model.rowCount())), new QStandardItem(QStringLiteral("1.5"))});
}

// `view` on screen showing `model` filled with `rows` rows, scrolled down when asked,
// its first paints done. False when the window does not come up.
bool showFilled(ValueGridView &view, QStandardItemModel &model, int rows, bool scrolledToBottom = false)
{
    for (int i = 0; i < rows; ++i)
        appendRow(model);
    view.setModel(&model);
    view.resize(300, 200);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return false;
    if (scrolledToBottom)
        view.scrollToBottom();
    QTest::qWait(50);
    return true;
}

} // namespace

class TestValueGridView : public QObject {
    Q_OBJECT
private slots:
    void appendedRowsPaintedWhenInSight_data();
    void appendedRowsPaintedWhenInSight();
    void otherChangesPaintTheCells();
    void scrollBarPaintedWhenItsLookChanges_data();
    void scrollBarPaintedWhenItsLookChanges();
    void scrollBarScrollsTheRows();
};

void TestValueGridView::appendedRowsPaintedWhenInSight_data()
{
    QTest::addColumn<int>("rowsBefore");
    QTest::addColumn<bool>("scrolledToBottom");
    QTest::addColumn<bool>("painted");
    QTest::newRow("room left in the view") << 2 << false << true;
    QTest::newRow("view full, top in sight") << 200 << false << false;
    QTest::newRow("view full, bottom in sight") << 200 << true << false;
}

void TestValueGridView::appendedRowsPaintedWhenInSight()
{
    QFETCH(int, rowsBefore);
    QFETCH(bool, scrolledToBottom);
    QFETCH(bool, painted);
    QStandardItemModel model(0, 2);
    ValueGridView view;
    QVERIFY(showFilled(view, model, rowsBefore, scrolledToBottom));
    const int maximumBefore = view.verticalScrollBar()->maximum();
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);

    appendRow(model);
    appendRow(model);
    QTest::qWait(100);
    QCOMPARE(counter.paints > 0, painted);
    // The scroll bar reaches the new rows either way.
    if (rowsBefore > 10)
        QVERIFY(view.verticalScrollBar()->maximum() > maximumBefore);
    view.scrollToBottom();
    QTRY_VERIFY(view.viewport()->rect().contains(view.visualRect(model.index(model.rowCount() - 1, 0))));
}

// A removed row, new columns or a reset move what is in sight: the cells are painted.
void TestValueGridView::otherChangesPaintTheCells()
{
    QStandardItemModel model(0, 2);
    ValueGridView view;
    QVERIFY(showFilled(view, model, 200));
    PaintCounter counter;
    view.viewport()->installEventFilter(&counter);

    model.removeRow(0);
    appendRow(model);
    QTRY_VERIFY(counter.paints > 0);
    counter.paints = 0;
    model.insertColumn(2);
    QTRY_VERIFY(counter.paints > 0);
}

void TestValueGridView::scrollBarPaintedWhenItsLookChanges_data()
{
    QTest::addColumn<int>("rowsBefore");
    QTest::addColumn<int>("rowsAppended");
    QTest::addColumn<bool>("scrolledToBottom");
    QTest::addColumn<bool>("painted");
    // A few rows more than fit: the handle is long and shrinks with every row.
    QTest::newRow("long handle") << 12 << 2 << false << true;
    // Thousands of rows: the handle is at its smallest, at the top.
    QTest::newRow("smallest handle at the top") << 3000 << 2 << false << false;
    // At the bottom, the handle moves up as the rows grow below it.
    QTest::newRow("smallest handle at the bottom") << 3000 << 2 << true << true;
    // The first rows that do not fit bring the bar.
    QTest::newRow("rows come to fill the view") << 2 << 40 << false << true;
}

// The handle at its smallest and the top in sight: more rows below change nothing
// the operator sees, so the bar is not painted again; otherwise it is.
void TestValueGridView::scrollBarPaintedWhenItsLookChanges()
{
    QFETCH(int, rowsBefore);
    QFETCH(int, rowsAppended);
    QFETCH(bool, scrolledToBottom);
    QFETCH(bool, painted);
    QStandardItemModel model(0, 2);
    ValueGridView view;
    QVERIFY(showFilled(view, model, rowsBefore, scrolledToBottom));
    QScrollBar *bar = view.verticalScrollBar();
    const int maximumBefore = bar->maximum();
    const QImage before = bar->grab().toImage();
    PaintCounter counter;
    bar->installEventFilter(&counter);

    for (int i = 0; i < rowsAppended; ++i)
        appendRow(model);
    QTest::qWait(100);
    QCOMPARE(counter.paints > 0, painted);
    QVERIFY(bar->maximum() > maximumBefore);
    // Not painted means it looks as it did.
    if (!painted)
        QCOMPARE(bar->grab().toImage(), before);
}

// The grid's own bar moves the rows, with the mouse as well.
void TestValueGridView::scrollBarScrollsTheRows()
{
    QStandardItemModel model(0, 2);
    ValueGridView view;
    QVERIFY(showFilled(view, model, 500));
    QScrollBar *bar = view.verticalScrollBar();
    QCOMPARE(view.rowAt(0), 0);
    bar->setValue(bar->maximum() / 2);
    QTRY_VERIFY(view.rowAt(0) > 100);
    const int rowBefore = view.rowAt(0);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 4));
    QTRY_VERIFY(view.rowAt(0) > rowBefore);
}

QTEST_MAIN(TestValueGridView)
#include "tst_valuegridview.moc"
