/*
 * Shows the feed's figures in a tree that is updated in place. The refreshed signal leads to
 * showFigures, which matches top-level rows to ports by position; showPort fills a port's row and
 * its slave rows, and showCells writes the figure columns of both kinds. Reusing the items instead
 * of clearing the tree keeps the selection and the collapsed rows from one round to the next. The
 * Reset button only calls the feed, and the cleared counts come back through the same signal.
 */
#include "app/PortStatisticsWindow.h"

#include "app/PortStatisticsFeed.h"
#include "app/PortStatisticsText.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

PortStatisticsWindow::PortStatisticsWindow(PortStatisticsFeed &statisticsFeed, QWidget *parent)
    : QWidget(parent, Qt::Window), feed(statisticsFeed), tree(new QTreeWidget(this)),
      countingLabel(new QLabel(this)), reset(new QPushButton(QStringLiteral("Reset"), this))
{
    setObjectName("portStatisticsWindow");
    setWindowTitle(QStringLiteral("Port Statistics"));

    const QStringList captions = PortStatisticsText::columnCaptions();
    tree->setObjectName("statisticsTree");
    tree->setAccessibleName(QStringLiteral("Port statistics"));
    tree->setColumnCount(int(captions.size()));
    tree->setHeaderLabels(captions);
    tree->setRootIsDecorated(true);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every column as wide as its figures, so a row reads across without a gap.
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->header()->setMinimumSectionSize(40);

    countingLabel->setObjectName("countingLabel");
    countingLabel->setWordWrap(true);

    reset->setObjectName("resetButton");
    reset->setToolTip(QStringLiteral("Forget the counts of every port and begin again"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->setObjectName("statisticsButtons");
    buttons->addButton(reset, QDialogButtonBox::ResetRole);
    QPushButton *close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName("closeButton");
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(reset, &QPushButton::clicked, this, [this] { feed.reset(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tree, 1);
    layout->addWidget(countingLabel);
    layout->addWidget(buttons);

    connect(&feed, &PortStatisticsFeed::refreshed, this, [this] {
        if (isVisible())
            showFigures();
    });
    resize(1000, 360);
}

void PortStatisticsWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // While hidden the window skips the rounds, so its figures may be old. This round emits
    // refreshed at once, and the window already counts as visible here, so showFigures runs
    // without waiting for the timer.
    feed.refresh();
}

void PortStatisticsWindow::showFigures()
{
    const QList<PortFigures> &ports = feed.figures();
    // Surplus rows go from the end. takeTopLevelItem hands over ownership, hence the delete.
    while (tree->topLevelItemCount() > ports.size())
        delete tree->takeTopLevelItem(tree->topLevelItemCount() - 1);
    double longest = 0;
    for (qsizetype index = 0; index < ports.size(); ++index) {
        QTreeWidgetItem *item = tree->topLevelItem(int(index));
        if (!item) {
            item = new QTreeWidgetItem(tree);
            // Done only for a new row, so one that the user collapsed stays collapsed.
            item->setExpanded(true);
        }
        showPort(item, ports.at(index));
        // One label speaks for all ports and takes the longest time: 60 s and 3725 s give 1:02:05.
        longest = std::max(longest, ports.at(index).countedSeconds);
    }
    countingLabel->setText(ports.isEmpty()
                               ? QStringLiteral("No port is in use yet.")
                               : QStringLiteral("Counted for %1 since the start or the last Reset; rates and line "
                                                "share over the last second.")
                                     .arg(PortStatisticsText::duration(longest)));
}

void PortStatisticsWindow::showPort(QTreeWidgetItem *item, const PortFigures &port)
{
    item->setText(0, port.port);
    item->setToolTip(0, port.serialLine ? QStringLiteral("Serial line") : QStringLiteral("Network connection"));
    showCells(item, port.total);
    QFont bold = item->font(0);
    bold.setBold(true);
    // An item's columnCount() covers the columns that have been given data, so showCells must come
    // first; in a new item the loop would otherwise reach the caption column only.
    for (int column = 0; column < item->columnCount(); ++column)
        item->setFont(column, bold);

    // The slaves asked, in slave order; the rows are made again only when that set changed.
    bool sameSlaves = item->childCount() == port.slaves.size();
    // Differing counts keep the loop from starting, so at() stays in range. With rows 1, 2, 3 and
    // slaves 1, 2, 5 it stops after index 2 and the rows are made again.
    for (int index = 0; sameSlaves && index < item->childCount(); ++index)
        sameSlaves = item->child(index)->data(0, Qt::UserRole).toInt() == port.slaves.at(index).slaveId;
    if (!sameSlaves) {
        qDeleteAll(item->takeChildren());
        for (const SlaveFigures &slave : port.slaves) {
            auto *child = new QTreeWidgetItem(item);
            child->setText(0, PortStatisticsText::slaveCaption(slave.slaveId));
            // The id is stored apart from the caption, for the comparison in the next round.
            child->setData(0, Qt::UserRole, int(slave.slaveId));
        }
    }
    // Rows and slaves now agree in number and order, so the index pairs them.
    for (qsizetype index = 0; index < port.slaves.size(); ++index)
        showCells(item->child(int(index)), port.slaves.at(index).figures);
}

void PortStatisticsWindow::showCells(QTreeWidgetItem *item, const ExchangeFigures &figures)
{
    const QStringList cells = PortStatisticsText::cells(figures);
    for (qsizetype index = 0; index < cells.size(); ++index) {
        // Column 0 holds the port or slave caption, so cell 0 goes to column 1 and cell 10 to
        // column 11.
        const int column = int(index) + 1;
        item->setText(column, cells.at(index));
        item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
}
