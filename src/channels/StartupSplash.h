#pragma once

#include <memory>

// The window that shows the progress of the start-up loading: an upper bar
// for the ports and a lower one for the channels of the current port. The
// window layer provides it; the loader only drives it.
class StartupSplash {
public:
    virtual ~StartupSplash() = default;

    // Shows the window and draws it at once (the message loop is not running yet).
    virtual void showNow() = 0;
    virtual void setChannelsProgress(int value, int maximum) = 0;
    virtual void setChannelDataProgress(int value, int maximum) = 0;
    virtual void hideAndClose() = 0;
};

// Drives any window with showNow, setChannelsProgress, setChannelDataProgress
// and close, so the window layer needs no adapter class of its own.
template <typename Window>
class StartupSplashOf : public StartupSplash {
public:
    StartupSplashOf() : window(std::make_unique<Window>()) {}

    void showNow() override { window->showNow(); }
    void setChannelsProgress(int value, int maximum) override { window->setChannelsProgress(value, maximum); }
    void setChannelDataProgress(int value, int maximum) override { window->setChannelDataProgress(value, maximum); }
    void hideAndClose() override
    {
        window->hide();
        window->close();
    }

    Window &widget() const { return *window; }

private:
    std::unique_ptr<Window> window;
};
