#pragma once

#include <QWidget>

#include <array>

class TChartModel;
class TChartSeries;
class TChartView;

// The animated chart behind the graph windows of page 'Main': three curves
// that keep moving while the view swings in elevation, rotation and zoom.
class TTitleChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int PointsPerSeries = 50;
    static constexpr int SeriesCount = 3;

    explicit TTitleChart(QWidget *parent = nullptr);

    // One animation step: every curve moves on by one point, then the view turns.
    void Step();

    TChartSeries *Series(int index) const;
    TChartView *View() const { return view; }
    int Elevation() const { return elevation; }
    int Rotation() const { return rotation; }
    int Zoom() const { return zoom; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void FillSampleValues();
    void ApplyView();
    static int Bounce(int value, int &step, int lowest, int highest);

    TChartModel *model = nullptr;
    TChartView *view = nullptr;
    std::array<TChartSeries *, SeriesCount> series{};
    int elevation = 315;
    int rotation = 350;
    int zoom = 100;
    int elevationStep = 1;
    int rotationStep = 1;
    int zoomStep = 1;
};
