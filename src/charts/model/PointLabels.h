#pragma once

#include <QString>

#include <cstdint>
#include <deque>

// How a point's label reads: the prefix (a curve's title and a blank) and the
// point's value with `decimals` fixed decimals and `decimalPoint`; with
// negative decimals the prefix alone is the label.
struct LabelFormat {
    QString prefix;
    int decimals = -1;
    QString decimalPoint = QStringLiteral(".");

    QString text(double value) const;
    // The text after the prefix (empty with negative decimals).
    QString valueText(double value) const;
    bool operator==(const LabelFormat &) const = default;
};

// The labels of a curve's points, made when asked for. Points are numbered in
// the order they were added. Consecutive points whose labels one format makes
// from their values share a run that stores only that format; a label no format
// makes exactly is kept as its own text, for as many points in a row as carry it.
class PointLabels {
public:
    // A label given whole.
    void add(uint64_t number, const QString &label);
    void add(uint64_t number, const LabelFormat &format);
    // The label `title` + " " + valueText of a point whose value (as the curve
    // gives it) is `value`, valueText being that value as a channel writes it.
    void add(uint64_t number, const QString &title, double value, const QString &valueText);
    QString label(uint64_t number, double value) const;
    // Forgets the labels of the points numbered below `number`.
    void removeBefore(uint64_t number);
    void clear() { runs.clear(); }

private:
    struct Run {
        uint64_t first = 0;
        LabelFormat format;
    };

    bool lastRunMakes(const QString &title, double value, const QString &valueText) const;
    LabelFormat formatOf(const QString &title, double value, const QString &valueText) const;

    std::deque<Run> runs;
};
