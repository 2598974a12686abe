#pragma once

#include "charts/model/ZoomWindow.h"
#include "config/Sample.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QSplitter;
class QTableView;
class QToolBar;
class QToolButton;
class ChartModel;
class ChartView;
class ValueGridModel;

// The live chart window of one channel: tool bar, chart, splitter and value
// grid. It is embedded in a page of the main window. Closing it saves its
// zoom into the channel file and deletes it; deleting it directly does not.
class GraphWindow : public QWidget {
    Q_OBJECT
public:
    explicit GraphWindow(QWidget *parent = nullptr);
    ~GraphWindow() override;

    int portIndex() const { return m_portIndex; }
    void setPortIndex(int index) { m_portIndex = index; }
    int slotIndex() const { return m_slotIndex; }
    void setSlotIndex(int index) { m_slotIndex = index; }
    // The channel whose channel file keeps this window's zoom.
    QString channelName() const { return m_channelName; }
    void setChannelName(const QString &name) { m_channelName = name; }
    QString title() const { return windowTitle(); }
    void setTitle(const QString &title) { setWindowTitle(title); }

    // What the follow mode needs of the channel: its read interval and its
    // value-format index (the number of decimals).
    void setReadInterval(uint64_t milliseconds) { readInterval = milliseconds; }
    void setDecimalsIndex(int index) { decimalsIndex = index; }

    // Which curves are drawn as steps (the channels whose values are bits): asked
    // for every curve the chart has and gets, and again by applyCurveSteps().
    void setCurveStepsRule(std::function<bool(const QString &title)> drawnAsSteps);
    void applyCurveSteps();

    ChartView *chart() const { return m_chart; }
    ChartModel *chartModel() const { return model; }
    // The value grid below the chart (made now if the window has not been shown yet).
    QTableView *grid();

    void setVisible(bool visible) override;

    // A line above the chart that says why no values come (the channel's port has
    // lost its connection); an empty text hides it.
    void setConnectionNotice(const QString &text);
    QString connectionNotice() const;

    // "Channel Settings" and "Write Single Register" stay hidden until their dialogs are connected.
    void setDialogButtonsVisible(bool visible);
    // "Export": the export dialog for this window's chart.
    void exportChart();

    void zoomIn();
    void zoomOut();
    // Releases the follow mode and scales both axes to the data.
    void zoomFitBest();
    void setFollowLastValue(bool on);
    bool followsLastValue() const;
    // Load Zoom / Save Zoom against the channel file; errors are reported, false.
    bool loadWindowZoom();
    bool saveWindowZoom();

    // The window that keeps point (x, y) in the middle: six read intervals to
    // each side and two display steps above and below.
    static ZoomWindow followWindow(double x, double y, uint64_t readIntervalMs, int formatIndex);
    // One read interval in days, kept to 10 decimal places of a day.
    static double timeStep(uint64_t readIntervalMs);

public slots:
    // A live sample for the curves titled `title` (created when there is none); on the GUI thread.
    void feedChartPoint(const QString &title, const Sample &sample, uint32_t colour);
    // The curves titled `title` end here; their next point starts a new stretch.
    void breakCurve(const QString &title);

    // The sizes of chart and value grid, as QSplitter::saveState gives them.
    QByteArray splitterState() const;
    void restoreSplitterState(const QByteArray &state);

signals:
    void channelSettingsRequested();
    void writeRegisterRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *addButton(const QString &name, const QString &text, const QString &hint);
    void addSeparator();
    void makeButtons();
    void ensureBuilt();
    void applyDialogButtonsVisible();
    void restoreZoomOnShow();
    // With no point yet, the time axis shows the minute up to now.
    void showIdleTimeWindow();
    void followLastValue();
    void keepChartShare();
    std::optional<QString> channelFile() const;

    int m_portIndex = 0;
    int m_slotIndex = 0;
    QString m_channelName;
    uint64_t readInterval = 1000;
    int decimalsIndex = 0;
    bool shownBefore = false;
    bool dialogButtonsVisible = false;
    // Until the tool bar is made: its buttons in order, nullptr for a separator.
    QList<QWidget *> toolItems;
    // A splitter state handed over before the splitter is made.
    QByteArray pendingSplitterState;

    std::function<bool(const QString &title)> stepsRule;

    ChartModel *model = nullptr;
    QToolBar *toolBar = nullptr;
    QLabel *noticeLabel = nullptr;
    ChartView *m_chart = nullptr;
    QSplitter *splitter = nullptr;
    QTableView *m_grid = nullptr;
    ValueGridModel *gridModel = nullptr;
    QToolButton *settingsButton = nullptr;
    QToolButton *writeButton = nullptr;
    QToolButton *threeDButton = nullptr;
    QToolButton *exportButton = nullptr;
    QToolButton *fitBestButton = nullptr;
    QToolButton *zoomLastButton = nullptr;
};
