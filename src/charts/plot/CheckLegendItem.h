#pragma once

#include <qcustomplot.h>

// A legend entry with a check box that tells whether its curve is shown, and
// a text in the curve's colour. ChartView toggles the curve when the entry is
// pressed.
class CheckLegendItem : public QCPAbstractLegendItem {
    Q_OBJECT
public:
    CheckLegendItem(QCPLegend *legend, int seriesIndex);

    int seriesIndex() const { return m_seriesIndex; }
    void setText(const QString &newText) { m_text = newText; }
    QString text() const { return m_text; }
    void setChecked(bool on) { m_checked = on; }
    bool checked() const { return m_checked; }
    // The check box in plot coordinates (valid after a replot).
    QRect checkBoxRect() const;

protected:
    void draw(QCPPainter *painter) override;
    QSize minimumOuterSizeHint() const override;

private:
    // The font's and the text's measures, taken again only when either changed:
    // the legend asks for every entry's size at every redraw.
    struct Measures {
        QFont font;
        QString text;
        int ascent = 0;
        int height = 0;
        int textWidth = 0;
    };
    const Measures &measures() const;
    int boxSize() const;

    int m_seriesIndex;
    QString m_text;
    bool m_checked = true;
    mutable Measures measured;
    mutable bool measuredOnce = false;
};
