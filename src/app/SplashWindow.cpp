#include "app/SplashWindow.h"

#include "app/BrandArt.h"
#include "app/GradientPanel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace {

QProgressBar *makeBar(const QString &name, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setFixedSize(150, 17);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

} // namespace

SplashWindow::SplashWindow(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName("splashWindow");
    setFixedSize(436, 244);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(4);

    auto *band = new GradientPanel(QColor(128, 128, 255), Qt::white, this);
    band->setObjectName("splashBand");
    band->setFixedHeight(54);
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(8, 4, 12, 4);
    auto *logo = new QLabel(band);
    logo->setObjectName("splashLogo");
    logo->setPixmap(BrandArt::logo(QSize(160, 42)));
    auto *title = new QLabel(QStringLiteral("ZADAvivavi"), band);
    title->setObjectName("splashTitle");
    title->setFont(BrandArt::digitalFont(27, true));
    title->setStyleSheet("color: rgb(0,128,0);");
    bandLayout->addWidget(logo);
    bandLayout->addStretch(1);
    bandLayout->addWidget(title);
    layout->addWidget(band);
    layout->addStretch(1);

    m_channelsBar = makeBar("channelsBar", this);
    m_channelDataBar = makeBar("channelDataBar", this);
    for (const auto &[caption, bar] : {std::pair{QStringLiteral("Loading Channels"), m_channelsBar},
                                       std::pair{QStringLiteral("Loading  Channel Data"), m_channelDataBar}}) {
        auto *label = new QLabel(caption, this);
        layout->addWidget(label, 0, Qt::AlignHCenter);
        layout->addWidget(bar, 0, Qt::AlignHCenter);
        layout->addSpacing(8);
    }

    if (QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void SplashWindow::showNow()
{
    show();
    raise();
    repaint();
    // The message loop has not started yet; let the window system draw it now.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void SplashWindow::setChannelsProgress(int value, int maximum)
{
    setProgress(m_channelsBar, value, maximum);
}

void SplashWindow::setChannelDataProgress(int value, int maximum)
{
    setProgress(m_channelDataBar, value, maximum);
}

void SplashWindow::setProgress(QProgressBar *bar, int value, int maximum)
{
    bar->setRange(0, maximum);
    bar->setValue(value);
    if (isVisible())
        bar->repaint();
}
