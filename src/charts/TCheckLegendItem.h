#pragma once

#include <qcustomplot.h>

// A legend entry with a check box that tells whether its curve is shown, and
// a text in the curve's colour. TChartView toggles the curve when the entry is
// pressed.
class TCheckLegendItem : public QCPAbstractLegendItem {
    Q_OBJECT
public:
    TCheckLegendItem(QCPLegend *legend, int seriesIndex);

    int SeriesIndex() const { return seriesIndex; }
    void SetText(const QString &newText) { text = newText; }
    QString Text() const { return text; }
    void SetChecked(bool on) { checked = on; }
    bool Checked() const { return checked; }
    // The check box in plot coordinates (valid after a replot).
    QRect CheckBoxRect() const;

protected:
    void draw(QCPPainter *painter) override;
    QSize minimumOuterSizeHint() const override;

private:
    int BoxSize() const;

    int seriesIndex;
    QString text;
    bool checked = true;
};
