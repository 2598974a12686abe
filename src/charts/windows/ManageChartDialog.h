#pragma once

#include <QColor>
#include <QDialog>
#include <QPointer>

#include <optional>

class ChartView;
class QFrame;
class QListWidget;
class QPushButton;

// "Manage Chart": lists the chart's series, removes one, and sets the chart's
// background, grid and axis colours, which it keeps in conf.ini so the
// Charts page shows them again after a restart.
class ManageChartDialog : public QDialog {
    Q_OBJECT
public:
    explicit ManageChartDialog(ChartView *chart, QWidget *parent = nullptr);

    QColor backgroundSwatch() const;
    QColor gridSwatch() const;
    QColor axisSwatch() const;

    // Puts the three colours on the chart (with the text colour the
    // background asks for) and stores them in conf.ini; a failure to store is
    // reported, the chart keeps the colours.
    void applyChartColours(const QColor &background, const QColor &grid, const QColor &axis);

public slots:
    void removeSelectedSeries();
    void pickBackgroundColour();
    void pickGridColour();
    void pickAxisColour();

protected:
    void showEvent(QShowEvent *event) override;
    // The colour the operator picked, or nothing when the colour dialog was cancelled.
    virtual std::optional<QColor> chooseColour(const QColor &current);

private:
    void refreshSeriesList();
    void pickColour(QFrame *swatch);
    static void setSwatch(QFrame *swatch, const QColor &colour);
    static QColor swatchColour(const QFrame *swatch);

    QPointer<ChartView> chart;
    QListWidget *seriesList = nullptr;
    QPushButton *removeButton = nullptr;
    QFrame *backgroundSwatchFrame = nullptr;
    QFrame *gridSwatchFrame = nullptr;
    QFrame *axisSwatchFrame = nullptr;
};
