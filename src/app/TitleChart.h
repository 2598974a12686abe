#pragma once

#include <QLinearGradient>
#include <QWidget>

#include <array>

class ChartModel;
class ChartSeries;
class ChartView;

// The animated chart behind the graph windows of page 'Main': three curves
// that keep moving while the view swings in elevation, rotation and zoom.
class TitleChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int PointsPerSeries = 50;
    static constexpr int SeriesCount = 3;

    explicit TitleChart(QWidget *parent = nullptr);

    // One animation step: every curve moves on by one point, then the view turns.
    void step();

    ChartSeries *series(int index) const;
    ChartView *view() const { return m_view; }
    int elevation() const { return m_elevation; }
    int rotation() const { return m_rotation; }
    int zoom() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillSampleValues();
    void applyView();
    static int bounce(int value, int &step, int lowest, int highest);
    static QLinearGradient backgroundShade(const QRect &area);

    ChartModel *model = nullptr;
    ChartView *m_view = nullptr;
    std::array<ChartSeries *, SeriesCount> m_series{};
    int m_elevation = 315;
    int m_rotation = 350;
    int m_zoom = 100;
    int elevationStep = 1;
    int rotationStep = 1;
    int zoomStep = 1;
};
