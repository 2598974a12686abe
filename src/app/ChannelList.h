#pragma once

#include <QHash>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>

#include <array>


// The channel list: one row per started channel with its settings and its
// last value. Rows are only appended; the list re-sorts only on a column click.
class ChannelList : public QTreeWidget {
    Q_OBJECT

public:
    static constexpr int ColumnCount = 11;
    static constexpr int PortColumn = 5;
    static constexpr int ValueColumn = 9;
    static constexpr int UnitColumn = 10;

    explicit ChannelList(QWidget *parent = nullptr);
    ~ChannelList() override;

    // Appends a row: caption and the eight settings columns, then the value column,
    // which starts empty ("NO CONNECTION" on a port whose connection is lost), and
    // the unit of the value.
    void addRow(const QStringList &settingsTexts, const QString &unit = QString());
    // Sets the value cell of the first row whose caption equals the name ignoring letter case.
    void showChannelValue(const QString &channelName, const QString &valueText);
    // The row shows the channel's fault ("TIMEOUT ERROR") instead of its value, and
    // its tooltip "<channel> : <fault>"; an empty fault brings back the value shown
    // before, unless a newer one came since.
    void showChannelFault(const QString &channelName, const QString &fault);
    // The rows of the port show "NO CONNECTION" instead of a value while its
    // connection is lost, and no value once it is back, until the next one comes.
    void setPortConnected(const QString &portId, bool connected);
    // Deletes every row whose caption equals the name.
    void removeRows(const QString &channelName);
    // Puts the settings texts and the unit into the rows whose caption equals the
    // first text; their values stay.
    void updateRows(const QStringList &settingsTexts, const QString &unit = QString());

    // A click on column c: sort by it, show the direction in the header, then flip
    // that column's direction.
    void sortByClickedColumn(int column);
    int sortedColumn() const { return sortColumn; }
    int sortDirection(int column) const { return m_sortDirection.at(column); }

    // Ordinal comparison after folding a-z to upper case; < 0, 0 or > 0.
    static int compareText(const QString &a, const QString &b);
    // The order of two cells of a column: the columns of numbers (intervals,
    // slave id, function, offset, value) by value, numbers before other texts
    // (an empty value, a text value); the other columns, and texts, by compareText.
    static int compareCells(int column, const QString &a, const QString &b);

    // The whole text of the value cell under a point of the viewport when its
    // column is too narrow to show it (a long count, "NO CONNECTION"); empty otherwise.
    QString cutValueTextAt(const QPoint &viewportPoint) const;

protected:
    // A value cell cut short shows its whole text under the pointer.
    bool viewportEvent(QEvent *event) override;

private:
    // Widths follow the contents once the rows that come in one go (a start-up
    // loads one every 50 ms) are all there.
    void scheduleColumnResize();
    void resizeSettingsColumns();
    QTreeWidgetItem *rowOf(const QString &channelName);

    // The first row of each caption, letter case folded; rebuilt after rows come,
    // go, move or change their caption, so a value finds its row at once.
    QHash<QString, QTreeWidgetItem *> rowsByCaption;
    bool rowsByCaptionStale = true;
    QSet<QString> lostPorts;
    QTimer columnResizeTimer;

    int sortColumn = 0;
    std::array<int, ColumnCount> m_sortDirection{};
};
