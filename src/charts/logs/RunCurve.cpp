/*
 * Joins the points of successive data logs into one storage and notes where each file ended.
 * absorb moves points in log by log, sumUp summarises what has gathered, and take hands the run
 * over, cut back to a number of files. The file ends decide whether a run exists at all.
 */
#include "charts/logs/RunCurve.h"

#include "charts/logs/DataLogCurve.h"

#include <algorithm>

namespace {

// Needs a log with at least one series; callers check that, or fileEnds, first.
CurvePoints &pointsOf(LoadedLog &log)
{
    return log.series.front().points;
}

} // namespace

bool RunCurve::absorb(LoadedLog &log)
{
    if (!log.ok() || log.kind != LogFileReader::Kind::DataLog || log.series.empty())
        return false;
    if (!fileEnds.empty() && log.series.front().title != run.series.front().title)
        return false;
    CurvePoints &added = pointsOf(log);
    if (fileEnds.empty()) {
        CurvePoints points = std::move(added);
        points.reserve(qsizetype(points.size()) + qsizetype(log.pointsAhead));
        run = log; // without its points
        pointsOf(run) = std::move(points);
        run.damagedLines = 0;
        run.firstDamagedLine = 0;
        run.pointsAhead = 0;
    } else {
        CurvePoints &points = pointsOf(run);
        if (!points.empty() && DataLogCurve::breaksBefore(points[points.size() - 1], added, log.longestBridge))
            points.append(points[points.size() - 1].x, CurvePoints::gapValue());
        // Room for what the files still to come are expected to hold, once.
        const qsizetype wanted = qsizetype(points.size() + added.size());
        if (wanted > points.capacity()) {
            // With 1,000,000 points wanted and 3,000,000 ahead, room is made for 4,062,500, so
            // later files seldom move the storage.
            const qsizetype expected = wanted + qsizetype(log.pointsAhead);
            points.reserve(std::max(expected + expected / 64, points.capacity() + points.capacity() / 8));
        }
        points.append(added);
    }
    fileEnds.push_back(pointsOf(run).size());
    log.series.front().points = CurvePoints();
    log.pointsAhead = 0;
    return true;
}

void RunCurve::sumUp()
{
    if (!fileEnds.empty())
        pointsOf(run).sumUp();
}

LoadedLog RunCurve::take(int files)
{
    LoadedLog taken = std::move(run);
    // File ends of 100, 250 and 400 with two files asked for keep 250 points; asking for three or
    // more keeps them all.
    if (files > 0 && files < int(fileEnds.size()))
        pointsOf(taken).keepFirst(fileEnds[size_t(files) - 1]);
    else if (files <= 0)
        taken.series.clear();
    run = LoadedLog();
    fileEnds.clear();
    return taken;
}
