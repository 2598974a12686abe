#pragma once

#include <QWidget>

class PortStatisticsFeed;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
struct ExchangeFigures;
struct PortFigures;

// View → Port Statistics: a row per port with its totals and, beneath it, a row
// per slave asked: requests and their outcomes, response times, the request
// rate and, on a serial line, how busy the line is. Refreshed every second
// while shown; Reset forgets the counts of every port.
class PortStatisticsWindow : public QWidget {
    Q_OBJECT

public:
    explicit PortStatisticsWindow(PortStatisticsFeed &feed, QWidget *parent = nullptr);

    QTreeWidget *statisticsTree() const { return tree; }
    QPushButton *resetButton() const { return reset; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showFigures();
    void showPort(QTreeWidgetItem *item, const PortFigures &port);
    static void showCells(QTreeWidgetItem *item, const ExchangeFigures &figures);

    PortStatisticsFeed &feed;
    QTreeWidget *tree;
    QLabel *countingLabel;
    QPushButton *reset;
};
