#pragma once

#include "TZoomWindow.h"

#include <QString>
#include <QWidget>

#include <cstdint>

class QSplitter;
class QTableView;
class QToolBar;
class QToolButton;
class TChartModel;
class TChartView;
class TValueGridModel;

// The live chart window of one channel: tool bar, chart, splitter and value
// grid. It is embedded in a page of the main window. Closing it saves its
// zoom into the channel file and deletes it; deleting it directly does not.
class TGraphForm : public QWidget {
    Q_OBJECT
public:
    explicit TGraphForm(QWidget *parent = nullptr);
    ~TGraphForm() override;

    int PortIndex() const { return portIndex; }
    void SetPortIndex(int index) { portIndex = index; }
    int SlotIndex() const { return slotIndex; }
    void SetSlotIndex(int index) { slotIndex = index; }
    // The channel whose channel file keeps this window's zoom.
    QString ChannelName() const { return channelName; }
    void SetChannelName(const QString &name) { channelName = name; }
    QString Title() const { return windowTitle(); }
    void SetTitle(const QString &title) { setWindowTitle(title); }

    // What the follow mode needs of the channel: its read interval and its
    // value-format index (the number of decimals).
    void SetReadInterval(uint32_t milliseconds) { readInterval = milliseconds; }
    void SetFormatFloat(int index) { formatFloat = index; }

    TChartView *Chart() const { return chart; }
    TChartModel *ChartModel() const { return model; }
    QTableView *Grid() const { return grid; }

    // "Channel Settings" and "Write Single Register" stay hidden until their dialogs are connected.
    void SetDialogButtonsVisible(bool visible);
    void SetExportButtonVisible(bool visible);

    void ZoomIn();
    void ZoomOut();
    // Releases the follow mode and scales both axes to the data.
    void ZoomFitBest();
    void SetFollowLastValue(bool on);
    bool FollowsLastValue() const;
    // Load Zoom / Save Zoom against the channel file; errors are reported, false.
    bool LoadWindowZoom();
    bool SaveWindowZoom();

    // The window that keeps point (x, y) in the middle: six read intervals to
    // each side and two display steps above and below.
    static TZoomWindow FollowWindow(double x, double y, uint32_t readIntervalMs, int formatIndex);
    // One read interval in days, kept to 10 decimal places of a day.
    static double TimeStep(uint32_t readIntervalMs);

public slots:
    // A live point for the curves titled `title` (created when there is none).
    void FeedChartPoint(const QString &title, double x, double y, const QString &label, uint32_t colour);

signals:
    void ChannelSettingsRequested();
    void WriteRegisterRequested();
    void ExportRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QToolButton *AddButton(const QString &name, const QString &text, const QString &hint);
    void BuildToolBar();
    void RestoreZoomOnShow();
    void FollowLastValue();
    std::optional<QString> ChannelFile() const;

    int portIndex = 0;
    int slotIndex = 0;
    QString channelName;
    uint32_t readInterval = 1000;
    int formatFloat = 0;
    bool shownBefore = false;

    TChartModel *model = nullptr;
    QToolBar *toolBar = nullptr;
    TChartView *chart = nullptr;
    QSplitter *splitter = nullptr;
    QTableView *grid = nullptr;
    TValueGridModel *gridModel = nullptr;
    QToolButton *settingsButton = nullptr;
    QToolButton *writeButton = nullptr;
    QToolButton *threeDButton = nullptr;
    QToolButton *exportButton = nullptr;
    QToolButton *fitBestButton = nullptr;
    QToolButton *zoomLastButton = nullptr;
};
