#pragma once

#include "charts/model/MinMaxSummary.h"

#include <qcustomplot.h>

#include <memory>

// A curve's points as the plot draws them (key X, value Y, NaN at a gap), kept
// in the order they were added. While that is also the order of X, the plot
// draws this very container, so a curve is stored once.
class SeriesPoints : public QCPGraphDataContainer {
public:
    const QCPGraphData &operator[](int index) const { return mData[mPreallocSize + index]; }
    const QCPGraphData &back() const { return mData.back(); }

    // After the last point, whatever its key.
    void append(double key, double value) { mData.append(QCPGraphData(key, value)); }
    // Room for `count` points in all. An empty curve gets exactly that, so one
    // file's points are stored without slack; a curve that already holds points
    // grows by at least half its room, so a run of files appended one by one
    // copies the curve a few times in all rather than once per file.
    void reserve(int count);
    // After the last point: takes `more` as it is when empty, with the summary made
    // of it where it was read (if any), else copies it (growing as reserve does).
    void appendAll(QVector<QCPGraphData> &&more, std::shared_ptr<MinMaxSummary> summary = nullptr);
    // The summary appendAll took, while it still describes the points (counted from
    // `firstNumber`, as a curve numbers them); a plot drawing this container takes it once.
    std::shared_ptr<MinMaxSummary> takeSummary(uint64_t firstNumber);
    // Drops the first `count` points (at most size()).
    void removeFirst(int count);
    // From now on about `count` points are held, old ones dropped as new ones come:
    // the memory becomes what that needs, not what growing to it left.
    void holdAbout(int count);

private:
    // The most dropped points kept as room before the rest moves to the front.
    static int mostRoom(int kept);

    std::shared_ptr<MinMaxSummary> readSummary;
};
