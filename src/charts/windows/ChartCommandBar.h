#pragma once

#include <QWidget>

class ChartView;
class QToolButton;

// The command bar beside a chart: what a drag with the mouse does (pan the
// view or zoom into a rectangle), the 3D look, and the chart's picture copied
// to the clipboard or saved to a file.
class ChartCommandBar : public QWidget {
    Q_OBJECT
public:
    explicit ChartCommandBar(ChartView *chart, QWidget *parent = nullptr);

    QToolButton *panButton() const { return m_panButton; }
    QToolButton *zoomButton() const { return m_zoomButton; }
    QToolButton *threeDButton() const { return m_threeDButton; }
    QToolButton *copyButton() const { return m_copyButton; }
    QToolButton *saveButton() const { return m_saveButton; }

    // A drag moves the view (true) or draws a zoom rectangle (false, the start).
    void setDragPans(bool pans);
    void copyPicture();
    // Asks for a file name and saves the picture there.
    void savePictureAs();
    // PNG, JPEG or BMP by the file's extension (PNG without one); a failure is reported.
    bool savePicture(const QString &path);

private:
    QToolButton *addButton(const QString &name, const QString &text, const QString &hint);

    ChartView *chart = nullptr;
    QToolButton *m_panButton = nullptr;
    QToolButton *m_zoomButton = nullptr;
    QToolButton *m_threeDButton = nullptr;
    QToolButton *m_copyButton = nullptr;
    QToolButton *m_saveButton = nullptr;
};
