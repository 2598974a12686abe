#pragma once

#include <memory>

// The window that shows the progress of the start-up loading: an upper bar
// for the ports and a lower one for the channels of the current port. The
// window layer provides it; the loader only drives it.
class TStartupSplash {
public:
    virtual ~TStartupSplash() = default;

    // Shows the window and draws it at once (the message loop is not running yet).
    virtual void ShowNow() = 0;
    virtual void SetChannelsProgress(int value, int maximum) = 0;
    virtual void SetChannelDataProgress(int value, int maximum) = 0;
    virtual void HideAndClose() = 0;
};

// Drives any window with ShowNow, SetChannelsProgress, SetChannelDataProgress
// and close, so the window layer needs no adapter class of its own.
template <typename Window>
class TStartupSplashOf : public TStartupSplash {
public:
    TStartupSplashOf() : window(std::make_unique<Window>()) {}

    void ShowNow() override { window->ShowNow(); }
    void SetChannelsProgress(int value, int maximum) override { window->SetChannelsProgress(value, maximum); }
    void SetChannelDataProgress(int value, int maximum) override { window->SetChannelDataProgress(value, maximum); }
    void HideAndClose() override
    {
        window->hide();
        window->close();
    }

    Window &Widget() const { return *window; }

private:
    std::unique_ptr<Window> window;
};
