#include "app/ChannelList.h"

#include "acquisition/polling/EngineReport.h"

#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QHelpEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Grid lines between the cells and the red value column.
class ChannelListDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() == ChannelList::ValueColumn)
            option->palette.setColor(QPalette::Text, QColor(255, 0, 0));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QColor(210, 210, 210));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

QChar foldAsciiUpper(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - (u'a' - u'A'))) : c;
}

// The columns whose cells are numbers: the three intervals, slave id,
// function, offset and the value.
bool holdsNumbers(int column)
{
    return (column >= 2 && column <= 4) || (column >= 6 && column <= ChannelList::ValueColumn);
}

// A cell's number, with "." or the system's decimal separator; nothing for another text.
std::optional<double> numberIn(const QString &text)
{
    bool ok = false;
    for (QLocale locale : {QLocale::c(), QLocale::system()}) {
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        const double value = locale.toDouble(text.trimmed(), &ok);
        if (ok && std::isfinite(value))
            return value;
    }
    return std::nullopt;
}

// Longer than the start-up loader's pause between two channels.
constexpr int ColumnResizeDelayMs = 120;

// What a value cell keeps of a channel's fault: the fault shown, and the value it hides.
constexpr int FaultRole = Qt::UserRole;
constexpr int ValueBeforeFaultRole = Qt::UserRole + 1;

void forgetFault(QTreeWidgetItem &item)
{
    item.setData(ChannelList::ValueColumn, FaultRole, QVariant());
    item.setData(ChannelList::ValueColumn, ValueBeforeFaultRole, QVariant());
    item.setToolTip(ChannelList::ValueColumn, QString());
}

} // namespace

ChannelList::ChannelList(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName("channelList");
    setAccessibleName("Channel List");
    setColumnCount(ColumnCount);
    setHeaderLabels({"Channel", "Group", "Read Interval (ms)", "Response Time (ms)", "Timeout (ms)", "Com Port",
                     "Slave Id", "Function", "Offset", "Value", "Unit"});
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new ChannelListDelegate(this));

    QFont listFont("Arial");
    listFont.setPixelSize(15);
    setFont(listFont);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    // Selection stays visible when the list loses focus.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);

    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    // The value takes the room that is left; its unit beside it as much as it needs.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(ValueColumn, QHeaderView::Stretch);
    header()->setSectionResizeMode(UnitColumn, QHeaderView::ResizeToContents);
    // The arrow shows once the operator has sorted.
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header(), &QHeaderView::sectionClicked, this, &ChannelList::sortByClickedColumn);

    columnResizeTimer.setSingleShot(true);
    columnResizeTimer.setInterval(ColumnResizeDelayMs);
    connect(&columnResizeTimer, &QTimer::timeout, this, &ChannelList::resizeSettingsColumns);

    const auto rowsChanged = [this] { rowsByCaptionStale = true; };
    connect(model(), &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(model(), &QAbstractItemModel::rowsMoved, this, rowsChanged);
    connect(model(), &QAbstractItemModel::layoutChanged, this, rowsChanged);
    connect(model(), &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft) {
                if (topLeft.column() == 0)
                    rowsByCaptionStale = true;
            });
}

// The tree widget empties its model after this destructor has run: its signals must
// no longer reach the lambdas above, which touch members that are gone by then.
ChannelList::~ChannelList()
{
    disconnect(model(), nullptr, this, nullptr);
}

void ChannelList::addRow(const QStringList &settingsTexts, const QString &unit)
{
    QStringList texts = settingsTexts.mid(0, ValueColumn);
    while (texts.size() < ValueColumn)
        texts.append(QString());
    // No value before the first reading: nothing looks read that was not.
    texts.append(lostPorts.contains(texts.at(PortColumn)) ? NoConnectionText : QString());
    texts.append(unit);
    addTopLevelItem(new QTreeWidgetItem(texts));
    // Widths follow the contents when rows come; value updates leave them alone (they are frequent).
    scheduleColumnResize();
}

void ChannelList::scheduleColumnResize()
{
    columnResizeTimer.start();
}

void ChannelList::resizeSettingsColumns()
{
    for (int column = 0; column < ValueColumn; ++column)
        resizeColumnToContents(column);
}

QTreeWidgetItem *ChannelList::rowOf(const QString &channelName)
{
    if (rowsByCaptionStale) {
        rowsByCaption.clear();
        for (int row = 0; row < topLevelItemCount(); ++row) {
            QTreeWidgetItem *item = topLevelItem(row);
            const QString caption = item->text(0).toCaseFolded();
            if (!rowsByCaption.contains(caption))
                rowsByCaption.insert(caption, item);
        }
        rowsByCaptionStale = false;
    }
    return rowsByCaption.value(channelName.toCaseFolded());
}

void ChannelList::showChannelValue(const QString &channelName, const QString &valueText)
{
    if (QTreeWidgetItem *item = rowOf(channelName))
        item->setText(ValueColumn, valueText);
}

void ChannelList::showChannelFault(const QString &channelName, const QString &fault)
{
    QTreeWidgetItem *item = rowOf(channelName);
    if (!item)
        return;
    const QString shown = item->data(ValueColumn, FaultRole).toString();
    const bool faultInCell = !shown.isEmpty() && item->text(ValueColumn) == shown;
    if (fault.isEmpty()) {
        if (faultInCell)
            item->setText(ValueColumn, item->data(ValueColumn, ValueBeforeFaultRole).toString());
    } else {
        if (!faultInCell)
            item->setData(ValueColumn, ValueBeforeFaultRole, item->text(ValueColumn));
        item->setText(ValueColumn, fault);
    }
    item->setData(ValueColumn, FaultRole, fault);
    // A narrow value column cuts the fault short; the pointer shows it whole.
    item->setToolTip(ValueColumn, fault.isEmpty() ? QString() : channelName + QStringLiteral(" : ") + fault);
}

QString ChannelList::cutValueTextAt(const QPoint &viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    if (!index.isValid() || index.column() != ValueColumn)
        return {};
    const QString text = index.data().toString();
    // The item's text keeps a focus-frame margin free on either side.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    if (fontMetrics().horizontalAdvance(text) + margins <= visualRect(index).width())
        return {};
    return text;
}

bool ChannelList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString whole = cutValueTextAt(help->pos());
        // A fault's own tooltip names the channel too; it stays.
        if (!whole.isEmpty() && index.data(Qt::ToolTipRole).toString().isEmpty()) {
            QToolTip::showText(help->globalPos(), whole, viewport(), visualRect(index));
            return true;
        }
    }
    return QTreeWidget::viewportEvent(event);
}

void ChannelList::setPortConnected(const QString &portId, bool connected)
{
    if (connected)
        lostPorts.remove(portId);
    else
        lostPorts.insert(portId);
    for (int row = 0; row < topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = topLevelItem(row);
        if (item->text(PortColumn) != portId)
            continue;
        // The port's notice stands for its channels' faults, and ends them, as in the engine.
        if (!connected) {
            item->setText(ValueColumn, NoConnectionText);
            forgetFault(*item);
        }
        else if (item->text(ValueColumn) == NoConnectionText)
            item->setText(ValueColumn, QString());
    }
}

void ChannelList::removeRows(const QString &channelName)
{
    for (int row = topLevelItemCount() - 1; row >= 0; --row) {
        if (topLevelItem(row)->text(0) == channelName)
            delete takeTopLevelItem(row);
    }
}

void ChannelList::updateRows(const QStringList &settingsTexts, const QString &unit)
{
    if (settingsTexts.isEmpty())
        return;
    const int columns = std::min<int>(settingsTexts.size(), ValueColumn);
    for (int row = 0; row < topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = topLevelItem(row);
        if (item->text(0) != settingsTexts.first())
            continue;
        for (int column = 1; column < columns; ++column)
            item->setText(column, settingsTexts.at(column));
        item->setText(UnitColumn, unit);
    }
    scheduleColumnResize();
}

int ChannelList::compareText(const QString &a, const QString &b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t ca = foldAsciiUpper(a.at(i)).unicode();
        const char16_t cb = foldAsciiUpper(b.at(i)).unicode();
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int ChannelList::compareCells(int column, const QString &a, const QString &b)
{
    if (holdsNumbers(column)) {
        const std::optional<double> x = numberIn(a);
        const std::optional<double> y = numberIn(b);
        if (x && y && *x != *y)
            return *x < *y ? -1 : 1;
        if (x.has_value() != y.has_value())
            return x ? -1 : 1;
    }
    return compareText(a, b);
}

void ChannelList::sortByClickedColumn(int column)
{
    if (column < 0 || column >= ColumnCount)
        return;
    sortColumn = column;
    const bool ascending = m_sortDirection.at(column) == 1;

    QList<QTreeWidgetItem *> rows;
    const QList<QTreeWidgetItem *> selected = selectedItems();
    QTreeWidgetItem *current = currentItem();
    while (topLevelItemCount() > 0)
        rows.append(takeTopLevelItem(0));
    std::stable_sort(rows.begin(), rows.end(), [column, ascending](QTreeWidgetItem *a, QTreeWidgetItem *b) {
        const int order = compareCells(column, a->text(column), b->text(column));
        return ascending ? order < 0 : order > 0;
    });
    addTopLevelItems(rows);
    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem *item : selected)
        item->setSelected(true);

    header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_sortDirection.at(column) = m_sortDirection.at(column) == 1 ? 0 : 1;
}
