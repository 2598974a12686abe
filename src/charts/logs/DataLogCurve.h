#pragma once

#include "charts/model/CurvePoints.h"
#include "config/datalog/DataLogReader.h"

#include <QByteArrayView>

// A data log's records as a chart's curve: read straight into the curve's own
// storage, then broken where the log went without a reading for longer than its
// typical step allows (CurveBreaks), as a live curve breaks.
namespace DataLogCurve {

// Appends the records of `text` (record lines only) to points; a reading the
// writer could not give a number for is a gap.
DataLogLines appendRecords(QByteArrayView text, char decimalPoint, CurvePoints &points);

// The typical step of the points' X: the median of the steps that go forward
// (CurveBreaks::median), found in place however many points there are.
double typicalStep(const CurvePoints &points);

// Puts a gap after every point whose next one comes later than `longest`
// allows, as a gap point at the earlier point's X; none after a gap.
void breakAtOutages(CurvePoints &points, double longest);

// Whether a curve whose last point is `last` breaks before the points of the
// next file of its log (as far apart as that file's longest bridge allows); never after a gap.
bool breaksBefore(const ChartPoint &last, const CurvePoints &next, double longestBridge);

} // namespace DataLogCurve
