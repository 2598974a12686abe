#pragma once

#include "acquisition/statistics/StatisticsTracker.h"

#include <QList>
#include <QObject>

class PortRegistry;
class QTimer;

// Takes a round of figures of every registered port once a second, for the
// Port Statistics window and the status bar's tooltip, and resets the counts.
class PortStatisticsFeed : public QObject {
    Q_OBJECT

public:
    static constexpr int RefreshMs = 1000;

    explicit PortStatisticsFeed(PortRegistry &registry, QObject *parent = nullptr);

    const QList<PortFigures> &figures() const { return tracker.lastFigures(); }
    // Takes a round now.
    void refresh();
    // Forgets the counts of every port and takes a round.
    void reset();

signals:
    void refreshed();

private:
    PortRegistry &registry;
    StatisticsTracker tracker;
    QTimer *timer;
};
