/*
 * Tests how the channel list compares and sorts its cells, which row a value reaches, and how
 * faults and lost ports take over the value cell. A row is added as texts for columns 0 to 8,
 * while the value (9) and the unit (10) come separately. Later calls find a channel by its caption
 * in column 0, ignoring case, and the upper of two equal captions gets the value. Sorting is
 * driven either by sortByClickedColumn or by real mouse clicks, for which the list must be shown
 * first. Each test builds its own list, so nothing carries over.
 */
#include "app/ChannelList.h"

#include <QHeaderView>
#include <QTest>

namespace {

// Reads one column from top to bottom in the present row order, so a single comparison checks both
// the contents and the sorting.
QStringList columnTexts(const ChannelList &list, int column)
{
    QStringList texts;
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        texts.append(list.topLevelItem(row)->text(column));
    return texts;
}

// Fills a whole row with fixed settings, so that a test names only what it is about: the caption,
// and if needed the interval or the port.
void addRow(ChannelList &list, const QString &name, const QString &readInterval = "1000",
            const QString &port = "COM3")
{
    list.addRow({name, "G", readInterval, "50", "200", port, "1", "3", "0"});
}

// A click on a header section, as the operator makes it.
void clickHeader(ChannelList &list, int column)
{
    QHeaderView *header = list.header();
    // The middle of the section is clicked because a press near its edge would grip the resize
    // handle and not sort. A section that starts at 200 and is 100 wide is clicked at 250.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    // The header is a scroll area, so its viewport receives the mouse events.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

} // namespace

class TestChannelList : public QObject {
    Q_OBJECT

private slots:
    void compareText_data();
    void compareText();
    void newRowLayout();
    void valueColumnSortsDescendingThenAscending();
    void eachColumnKeepsItsOwnDirection();
    void compareCells_data();
    void compareCells();
    void numberColumnsSortByValue_data();
    void numberColumnsSortByValue();
    void showChannelValue_data();
    void showChannelValue();
    void valueGoesToTheUpperDuplicateAfterSorting();
    void valueFindsItsRowAfterTheRowsChanged_data();
    void valueFindsItsRowAfterTheRowsChanged();
    void headerArrowShowsTheSortDirection();
    void updateRowsShowsEditedSettingsAndKeepsTheValue();
    void rowsOfALostPortSayNoConnectionUntilItIsBack();
    void faultTakesTheValuesPlaceUntilTheChannelAnswers_data();
    void faultTakesTheValuesPlaceUntilTheChannelAnswers();
    void valueCutShortIsShownWholeUnderThePointer();
};

void TestChannelList::compareText_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    // Compared character by character, "1" comes before "9", whatever number the text stands for.
    // Number columns go through compareCells instead.
    QTest::newRow("10 before 9") << "10" << "9" << -1;
    QTest::newRow("100 before 9") << "100" << "9" << -1;
    QTest::newRow("prefix first") << "10" << "100" << -1;
    QTest::newRow("case folded") << "abc" << "ABC" << 0;
    // By plain character codes "B" (66) would come before "a" (97); folding the case first turns
    // that round.
    QTest::newRow("a before B") << "a" << "B" << -1;
    // This row fixes the direction of the folding. The underscore has code 95: it follows "A" (65)
    // but precedes "a" (97), so the expected 1 holds only if letters are folded to upper case.
    QTest::newRow("ordinal after folding") << "_" << "a" << 1;
    QTest::newRow("empty first") << "" << "0" << -1;
}

void TestChannelList::compareText()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const int result = ChannelList::compareText(a, b);
    // Only the sign of the result counts, so it is reduced to -1, 0 or 1 and the size of the
    // number stays free.
    QCOMPARE((result > 0) - (result < 0), sign);
    // Swapping the arguments must turn the sign round; a sort gives no dependable order without
    // that.
    QCOMPARE(-((ChannelList::compareText(b, a) > 0) - (ChannelList::compareText(b, a) < 0)), sign);
}

void TestChannelList::newRowLayout()
{
    ChannelList list;
    // Columns are addressed by number in many tests here, so the count and the captions pin the
    // layout they rely on.
    QCOMPARE(list.columnCount(), 11);
    QCOMPARE(list.headerItem()->text(9), QString("Value"));
    QCOMPARE(list.headerItem()->text(10), QString("Unit"));
    // The interval columns say their unit.
    QCOMPARE(list.headerItem()->text(2), QString("Read Interval (ms)"));
    QCOMPARE(list.headerItem()->text(3), QString("Response Time (ms)"));
    QCOMPARE(list.headerItem()->text(4), QString("Timeout (ms)"));
    addRow(list, "Flow");
    QCOMPARE(list.topLevelItem(0)->text(0), QString("Flow"));
    QCOMPARE(list.topLevelItem(0)->text(5), QString("COM3"));
    QCOMPARE(list.topLevelItem(0)->text(9), QString()); // no value before the first reading
    QCOMPARE(list.topLevelItem(0)->text(10), QString());
    // The unit is a separate argument after the nine texts and lands in the last column, behind
    // the value.
    list.addRow({"Pressure", "Plant", "1000", "50", "500", "COM3", "1", "3", "0"}, "bar");
    list.showChannelValue("Pressure", "10.00");
    QCOMPARE(list.topLevelItem(1)->text(ChannelList::ValueColumn), QString("10.00"));
    QCOMPARE(list.topLevelItem(1)->text(ChannelList::UnitColumn), QString("bar"));
}

void TestChannelList::valueColumnSortsDescendingThenAscending()
{
    ChannelList list;
    list.show();
    // Chosen so that wrong comparisons show: as texts "100" would come before "23.5" and "7", and
    // without case folding "ABD" would come before "abc".
    const QStringList values{"23.5", "100", "7", "abc", "ABD"};
    for (int i = 0; i < values.size(); ++i) {
        addRow(list, QString("C%1").arg(i));
        list.showChannelValue(QString("C%1").arg(i), values.at(i));
    }
    // Numbers by value and before texts, so descending puts the texts on top.
    clickHeader(list, ChannelList::ValueColumn);
    QCOMPARE(columnTexts(list, 9), QStringList({"ABD", "abc", "100", "23.5", "7"}));
    clickHeader(list, ChannelList::ValueColumn);
    QCOMPARE(columnTexts(list, 9), QStringList({"7", "23.5", "100", "abc", "ABD"}));
    QCOMPARE(list.sortedColumn(), ChannelList::ValueColumn);
}

void TestChannelList::eachColumnKeepsItsOwnDirection()
{
    ChannelList list;
    for (const char *name : {"b", "c", "a"})
        addRow(list, name);
    // This click uses up the value column's descending turn. It must not affect column 0, whose
    // own first click below still sorts descending.
    list.sortByClickedColumn(ChannelList::ValueColumn); // the value column now ascends next
    list.sortByClickedColumn(0);
    QCOMPARE(columnTexts(list, 0), QStringList({"c", "b", "a"}));
    list.sortByClickedColumn(0);
    QCOMPARE(columnTexts(list, 0), QStringList({"a", "b", "c"}));
    // Still 1, for ascending next: the two clicks on column 0 have left the value column's
    // direction alone.
    QCOMPARE(list.sortDirection(ChannelList::ValueColumn), 1);
}

void TestChannelList::compareCells_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    // As texts "10" would come before "9", so this row fails if the interval column is not
    // compared by value.
    QTest::newRow("interval 9 before 10") << 2 << "9" << "10" << -1;
    QTest::newRow("interval 10 before 100") << 2 << "10" << "100" << -1;
    QTest::newRow("offset 2 before 10") << 8 << "2" << "10" << -1;
    QTest::newRow("slave id equal") << 6 << "7" << "7" << 0;
    QTest::newRow("value with a fraction") << 9 << "23.5" << "100" << -1;
    QTest::newRow("value negative") << 9 << "-5" << "2" << -1;
    QTest::newRow("value 2 before 10.25") << 9 << "2" << "10.25" << -1;
    // An empty cell ranks behind numbers, so in an ascending sort the channels without a reading
    // gather at the bottom.
    QTest::newRow("value before no value") << 9 << "100" << "" << -1;
    QTest::newRow("value before a text") << 9 << "100" << "abc" << -1;
    QTest::newRow("texts of a value column") << 9 << "abc" << "ABD" << -1;
    // The same pair of digits as a number column would give 1; names and ports keep the text
    // order, which also puts "COM10" before "COM9".
    QTest::newRow("name column stays text") << 0 << "10" << "9" << -1;
    QTest::newRow("port column stays text") << 5 << "COM10" << "COM9" << -1;
}

void TestChannelList::compareCells()
{
    QFETCH(int, column);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const auto signOf = [](int r) { return (r > 0) - (r < 0); };
    QCOMPARE(signOf(ChannelList::compareCells(column, a, b)), sign);
    // As in compareText, the swapped call must give the opposite sign, here also for pairs of a
    // number with a text or an empty cell.
    QCOMPARE(-signOf(ChannelList::compareCells(column, b, a)), sign);
}

void TestChannelList::numberColumnsSortByValue_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("ascending");
    // Sorted as texts these would come out as 10, 100, 9.
    QTest::newRow("read interval") << 2 << QStringList({"9", "100", "10"}) << QStringList({"9", "10", "100"});
    // Three equal zeros check that duplicates are kept and end up side by side; sorted as texts,
    // 10 would come before 2.
    QTest::newRow("offset") << 8 << QStringList({"0", "10", "2", "0", "4", "0"})
                            << QStringList({"0", "0", "0", "2", "4", "10"});
}

void TestChannelList::numberColumnsSortByValue()
{
    QFETCH(int, column);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, ascending);
    ChannelList list;
    list.show();
    for (int i = 0; i < texts.size(); ++i) {
        QStringList row{QString("C%1").arg(i), "G", "1000", "50", "200", "COM3", "1", "3", "0"};
        // Only the tested column differs between the rows, apart from the caption, so nothing else
        // can explain the order.
        row[column] = texts.at(i);
        list.addRow(row);
    }
    clickHeader(list, column);
    QStringList descending = ascending;
    // The first click on a column sorts descending, so the reversed list is expected first.
    // Reversing is enough even with duplicates, since equal texts cannot be told apart.
    std::reverse(descending.begin(), descending.end());
    QCOMPARE(columnTexts(list, column), descending);
    clickHeader(list, column);
    QCOMPARE(columnTexts(list, column), ascending);
}

void TestChannelList::showChannelValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expectedValues");
    // The expected values stand in row order: Flow, Temp, and the second Flow.
    QTest::newRow("exact") << "Flow" << QStringList({"1.5", "", ""});
    QTest::newRow("other case") << "FLOW" << QStringList({"1.5", "", ""});
    QTest::newRow("second channel") << "temp" << QStringList({"", "1.5", ""});
    // A value for a caption that no row has is dropped; it neither adds a row nor changes one.
    QTest::newRow("unknown dropped") << "Level" << QStringList({"", "", ""});
    // The whole caption must match, or a channel whose name begins another's would write into the
    // wrong row.
    QTest::newRow("prefix is no match") << "Flo" << QStringList({"", "", ""});
}

void TestChannelList::showChannelValue()
{
    QFETCH(QString, name);
    QFETCH(QStringList, expectedValues);
    ChannelList list;
    addRow(list, "Flow");
    addRow(list, "Temp");
    addRow(list, "Flow"); // a duplicate: only the upper one receives values
    list.showChannelValue(name, "1.5");
    QCOMPARE(columnTexts(list, 9), expectedValues);
}

void TestChannelList::valueGoesToTheUpperDuplicateAfterSorting()
{
    ChannelList list;
    // Two texts are enough for a row here: the caption to find it by and the group to sort by.
    list.addRow({"Flow", "Z"});
    list.addRow({"Flow", "A"});
    list.sortByClickedColumn(1);
    list.sortByClickedColumn(1); // ascending by group: the "A" row is on top now
    // "Upper" means the position at the time of the call. The "A" row was added second but is on
    // top after sorting, so it gets the value.
    list.showChannelValue("flow", "42");
    QCOMPARE(list.topLevelItem(0)->text(1), QString("A"));
    QCOMPARE(columnTexts(list, 9), QStringList({"42", ""}));
}

void TestChannelList::valueFindsItsRowAfterTheRowsChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expectedCaptions");
    QTest::addColumn<QStringList>("expectedValues");
    // Both Flow rows go, so the 7 for "flow" finds no row. The 7 for "temp" must reach the row
    // that has moved from second place to the top.
    QTest::newRow("upper duplicate removed") << "remove" << QStringList({"Temp"}) << QStringList({"7"});
    // The caption is changed on the item itself, not through a method of the list. The renamed row
    // keeps its 1, and the 7 goes to the lower Flow row, now the only one of that name.
    QTest::newRow("caption edited") << "rename" << QStringList({"Level", "Temp", "Flow"})
                                    << QStringList({"1", "2", "7"});
    // By group the rows become A, B, C. The Flow row of group A had no value and is now the upper
    // duplicate, so it gets the 7, while the other two keep 1 and 2.
    QTest::newRow("sorted") << "sort" << QStringList({"Flow", "Flow", "Temp"}) << QStringList({"7", "1", "2"});
}

void TestChannelList::valueFindsItsRowAfterTheRowsChanged()
{
    QFETCH(QString, change);
    QFETCH(QStringList, expectedCaptions);
    QFETCH(QStringList, expectedValues);
    ChannelList list;
    list.addRow({"Flow", "B"});
    list.addRow({"Temp", "C"});
    list.addRow({"Flow", "A"});
    // Values found rows before the change.
    list.showChannelValue("Flow", "1");
    list.showChannelValue("Temp", "2");
    if (change == "remove")
        list.removeRows("Flow");
    else if (change == "rename")
        list.topLevelItem(0)->setText(0, "Level");
    else {
        list.sortByClickedColumn(1);
        list.sortByClickedColumn(1); // ascending by group: the lower Flow row is on top now
    }
    list.showChannelValue("flow", "7");
    // Only here is Temp sent a second value; in the other cases its 2 must stay as it was.
    if (change == "remove")
        list.showChannelValue("temp", "7");
    QCOMPARE(columnTexts(list, 0), expectedCaptions);
    QCOMPARE(columnTexts(list, 9), expectedValues);
}

void TestChannelList::headerArrowShowsTheSortDirection()
{
    ChannelList list;
    list.show();
    for (const char *name : {"b", "c", "a"})
        addRow(list, name);
    QHeaderView *header = list.header();
    QVERIFY(header->isSortIndicatorShown());
    // The indicator is switched on from the start, but with section -1 it belongs to no column and
    // nothing is drawn.
    QCOMPARE(header->sortIndicatorSection(), -1); // no arrow before the first sort

    clickHeader(list, 0);
    QCOMPARE(columnTexts(list, 0), QStringList({"c", "b", "a"}));
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    clickHeader(list, 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // Another column starts descending and takes the arrow.
    clickHeader(list, 2);
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

void TestChannelList::updateRowsShowsEditedSettingsAndKeepsTheValue()
{
    ChannelList list;
    addRow(list, "Flow", "500");
    addRow(list, "Level", "500");
    list.showChannelValue("Flow", "23.5");
    // The first text picks the row and the rest replace its settings. The value is not among them,
    // so an edit must leave the last reading in place.
    list.updateRows({"Flow", "Plant", "2000", "60", "900", "COM4", "7", "4", "12"}, "l/min");
    const QTreeWidgetItem *flow = list.topLevelItem(0);
    QCOMPARE(flow->text(1), QString("Plant"));
    QCOMPARE(flow->text(2), QString("2000"));
    QCOMPARE(flow->text(5), QString("COM4"));
    QCOMPARE(flow->text(8), QString("12"));
    QCOMPARE(flow->text(ChannelList::ValueColumn), QString("23.5"));
    QCOMPARE(flow->text(ChannelList::UnitColumn), QString("l/min"));
    // The row with another caption must keep its interval and its empty unit.
    QCOMPARE(list.topLevelItem(1)->text(2), QString("500"));
    QCOMPARE(list.topLevelItem(1)->text(ChannelList::UnitColumn), QString());
}

void TestChannelList::rowsOfALostPortSayNoConnectionUntilItIsBack()
{
    ChannelList list;
    addRow(list, "Flow", "1000", "COM3");
    addRow(list, "Temp", "1000", "COM4");
    list.showChannelValue("Flow", "23.5");
    list.showChannelValue("Temp", "7");
    // Rows belong to a port by the text in their port column, so only Flow is affected and Temp on
    // COM4 keeps its 7.
    list.setPortConnected("COM3", false);
    // A channel started on the port while it is lost says so from the start.
    addRow(list, "Level", "1000", "COM3");
    QCOMPARE(columnTexts(list, ChannelList::ValueColumn), QStringList({"NO CONNECTION", "7", "NO CONNECTION"}));
    // Back: no value is shown until the next one comes, which nothing hides.
    list.setPortConnected("COM3", true);
    // The 23.5 from before the loss does not come back, since it would pass for a fresh reading;
    // the cell stays empty instead.
    QCOMPARE(columnTexts(list, ChannelList::ValueColumn), QStringList({"", "7", ""}));
    list.showChannelValue("Flow", "24.0");
    addRow(list, "Pump", "1000", "COM3");
    // Pump was added after the port came back, so it starts with an empty cell and not with the
    // loss text.
    QCOMPARE(columnTexts(list, ChannelList::ValueColumn), QStringList({"24.0", "7", "", ""}));

    // A lost port ends the faults its rows showed: no tooltip names them afterwards.
    list.showChannelFault("Flow", "TIMEOUT ERROR");
    // The loss replaces the fault in the cell, so the fault's tooltip has to go with it. The
    // checks after reconnecting show that the fault does not return with the next value either.
    list.setPortConnected("COM3", false);
    QCOMPARE(list.topLevelItem(0)->toolTip(ChannelList::ValueColumn), QString());
    list.setPortConnected("COM3", true);
    list.showChannelValue("Flow", "25.0");
    QCOMPARE(columnTexts(list, ChannelList::ValueColumn).first(), QStringLiteral("25.0"));
    QCOMPARE(list.topLevelItem(0)->toolTip(ChannelList::ValueColumn), QString());
}

void TestChannelList::faultTakesTheValuesPlaceUntilTheChannelAnswers_data()
{
    // Calls in order: "v<value>" a value, "f<fault>" a fault, "f" the fault's end.
    QTest::addColumn<QStringList>("calls");
    // What the value cell of Flow holds after the last call.
    QTest::addColumn<QString>("shown");
    QTest::newRow("fault hides the value") << QStringList({"v23.5", "fTIMEOUT ERROR"}) << "TIMEOUT ERROR";
    QTest::newRow("its end brings the value back") << QStringList({"v23.5", "fTIMEOUT ERROR", "f"}) << "23.5";
    // When the second fault arrives the cell already shows the first one. The value to bring back
    // must still be 23.5, not "TIMEOUT ERROR".
    QTest::newRow("a changed fault still ends in the value")
        << QStringList({"v23.5", "fTIMEOUT ERROR", "fCHECKSUM ERROR", "f"}) << "23.5";
    // The value 24.0 ends the fault by itself, so the later "f" has nothing to restore and must
    // not bring back 23.5.
    QTest::newRow("a newer value stays") << QStringList({"v23.5", "fTIMEOUT ERROR", "v24.0", "f"}) << "24.0";
    QTest::newRow("no value before the fault") << QStringList({"fTIMEOUT ERROR", "f"}) << "";
    // The second fault must remember the value shown before it, 2, and not the 1 kept for the
    // first fault.
    QTest::newRow("a second fault after a value")
        << QStringList({"v1", "fTIMEOUT ERROR", "v2", "fTIMEOUT ERROR", "f"}) << "2";
}

void TestChannelList::faultTakesTheValuesPlaceUntilTheChannelAnswers()
{
    QFETCH(QStringList, calls);
    QFETCH(QString, shown);
    ChannelList list;
    addRow(list, "Flow");
    addRow(list, "Temp");
    list.showChannelValue("Temp", "7");
    for (const QString &call : calls) {
        // The letter is cut off and the rest passed on. For a bare "f" the rest is an empty text,
        // which is how the end of a fault is reported.
        if (call.startsWith('v'))
            list.showChannelValue("Flow", call.mid(1));
        else
            list.showChannelFault("Flow", call.mid(1));
    }
    // Temp is there to show that faults and their ends touch no other row.
    QCOMPARE(columnTexts(list, ChannelList::ValueColumn), QStringList({shown, "7"}));
    // Both fault texts used in the rows end in "ERROR" and no value does, so the ending tells
    // which tooltip to expect.
    const bool faultShown = shown.endsWith("ERROR");
    // In the rows that end in a fault, the last call is the fault on show, so the tooltip reads
    // "Flow : TIMEOUT ERROR". After a value or the end of a fault it must be empty.
    QCOMPARE(list.topLevelItem(0)->toolTip(ChannelList::ValueColumn),
             faultShown ? "Flow : " + calls.last().mid(1) : QString());
}

void TestChannelList::valueCutShortIsShownWholeUnderThePointer()
{
    ChannelList list;
    addRow(list, "Energy");
    addRow(list, "Flow");
    list.resize(700, 200);
    list.show();
    // Column widths and cell positions are read below, so the list must be laid out on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QString count = QStringLiteral("18446744073709551615123456789");
    list.showChannelValue("Energy", count);
    list.showChannelValue("Flow", "1");
    // Gives the middle of a cell in viewport coordinates, the ones visualRect works in and
    // cutValueTextAt is asked with.
    const auto pointOf = [&list](int row, int column) {
        return list.visualRect(list.model()->index(row, column)).center();
    };
    // Makes sure the case is real: if the column had room for all 29 digits, nothing would be cut
    // and the next check would not test what it means to.
    QVERIFY(list.fontMetrics().horizontalAdvance(count) > list.columnWidth(ChannelList::ValueColumn));
    QCOMPARE(list.cutValueTextAt(pointOf(0, ChannelList::ValueColumn)), count);
    // A value that fits gives an empty text, since the cell already shows it whole; so does the
    // caption column below.
    QCOMPARE(list.cutValueTextAt(pointOf(1, ChannelList::ValueColumn)), QString());
    QCOMPARE(list.cutValueTextAt(pointOf(0, 0)), QString());
}

QTEST_MAIN(TestChannelList)
#include "tst_channellist.moc"
