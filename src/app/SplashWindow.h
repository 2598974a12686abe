#pragma once

#include <QWidget>

class QProgressBar;

// The window shown while the stored channels load: a title band and two
// progress bars, one for the ports and one for the channels of the current
// port. The loader runs before the message loop, so every change repaints at once.
class SplashWindow : public QWidget {
    Q_OBJECT

public:
    explicit SplashWindow(QWidget *parent = nullptr);

    // Shows the window on top and draws it before returning.
    void showNow();

    void setChannelsProgress(int value, int maximum);
    void setChannelDataProgress(int value, int maximum);

    QProgressBar *channelsBar() const { return m_channelsBar; }
    QProgressBar *channelDataBar() const { return m_channelDataBar; }

private:
    void setProgress(QProgressBar *bar, int value, int maximum);

    QProgressBar *m_channelsBar = nullptr;
    QProgressBar *m_channelDataBar = nullptr;
};
