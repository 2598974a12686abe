#pragma once

#include <QWidget>

class QProgressBar;

// The window shown while the stored channels load: a title band and two
// progress bars, one for the ports and one for the channels of the current
// port. The loader runs before the message loop, so every change repaints at once.
class TFormSplash : public QWidget {
    Q_OBJECT

public:
    explicit TFormSplash(QWidget *parent = nullptr);

    // Shows the window on top and draws it before returning.
    void ShowNow();

    void SetChannelsProgress(int value, int maximum);
    void SetChannelDataProgress(int value, int maximum);

    QProgressBar *ChannelsBar() const { return channelsBar; }
    QProgressBar *ChannelDataBar() const { return channelDataBar; }

private:
    void SetProgress(QProgressBar *bar, int value, int maximum);

    QProgressBar *channelsBar = nullptr;
    QProgressBar *channelDataBar = nullptr;
};
