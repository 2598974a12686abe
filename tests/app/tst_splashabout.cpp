#include "app/AboutDialog.h"
#include "app/BrandArt.h"
#include "app/SplashWindow.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {

QStringList labelTexts(const QWidget &window)
{
    QStringList texts;
    for (const QLabel *label : window.findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts.append(label->text());
    return texts;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

} // namespace

class TestSplashAbout : public QObject {
    Q_OBJECT

private slots:
    void splashLayout();
    void barsFollowTheLoader_data();
    void barsFollowTheLoader();
    void barRepaintsAtOnce();
    void digitalFaceIsInstalledOrFallsBack();
    void aboutBoxTexts();
    void logoDrawnInTheMiddle();
    void pointerMovementClosesAboutBox();
    void keyboardAndButtonCloseAboutBox_data();
    void keyboardAndButtonCloseAboutBox();
};

void TestSplashAbout::splashLayout()
{
    SplashWindow splash;
    QCOMPARE(splash.size(), QSize(436, 244));
    QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    const QStringList texts = labelTexts(splash);
    QVERIFY(texts.contains("ZADAvivavi"));
    QVERIFY(texts.contains("Loading Channels"));
    QVERIFY(texts.contains("Loading  Channel Data"));
    for (QProgressBar *bar : {splash.channelsBar(), splash.channelDataBar()}) {
        QCOMPARE(bar->size(), QSize(150, 17));
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->value(), 0);
    }
    QVERIFY(!splash.isVisible());

    // The upper bar belongs to "Loading Channels".
    splash.showNow();
    QVERIFY(splash.channelsBar()->geometry().top() < splash.channelDataBar()->geometry().top());
    const QLabel *channelsLabel = nullptr;
    for (const QLabel *label : splash.findChildren<QLabel *>())
        if (label->text() == "Loading Channels")
            channelsLabel = label;
    QVERIFY(channelsLabel);
    QVERIFY(channelsLabel->geometry().bottom() <= splash.channelsBar()->geometry().top());
}

void TestSplashAbout::barsFollowTheLoader_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("maximum");

    QTest::newRow("first of three ports") << 0 << 3;
    QTest::newRow("middle") << 2 << 4;
    QTest::newRow("full") << 6 << 6;
    QTest::newRow("port without channels") << 0 << 0;
}

void TestSplashAbout::barsFollowTheLoader()
{
    QFETCH(int, value);
    QFETCH(int, maximum);
    SplashWindow splash;
    splash.setChannelsProgress(value, maximum);
    QCOMPARE(splash.channelsBar()->maximum(), maximum);
    QCOMPARE(splash.channelsBar()->value(), value);
    QCOMPARE(splash.channelDataBar()->maximum(), 100);

    splash.setChannelDataProgress(value, maximum);
    QCOMPARE(splash.channelDataBar()->maximum(), maximum);
    QCOMPARE(splash.channelDataBar()->value(), value);
    QCOMPARE(splash.channelDataBar()->minimum(), 0);
}

void TestSplashAbout::barRepaintsAtOnce()
{
    SplashWindow splash;
    splash.showNow();
    QVERIFY(splash.isVisible());
    PaintCounter counter;
    splash.channelDataBar()->installEventFilter(&counter);
    // No event loop runs between the loader's steps, so the paint must happen inside the call.
    splash.setChannelDataProgress(1, 4);
    QVERIFY(counter.count > 0);
    splash.channelDataBar()->removeEventFilter(&counter);
}

void TestSplashAbout::digitalFaceIsInstalledOrFallsBack()
{
    const QString family = QFontInfo(BrandArt::digitalFont(27, true)).family();
    QVERIFY2(family == "Digital Readout Thick Upright" || family == "DejaVu Sans Mono", qPrintable(family));
}

void TestSplashAbout::aboutBoxTexts()
{
    AboutDialog about;
    QCOMPARE(about.size(), QSize(318, 238));
    QVERIFY(about.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(about.productName()->text(), QString("KESTROVA"));
    QCOMPARE(about.productName()->font().pixelSize(), 35);
    QCOMPARE(about.purpose()->text(), QString("Data logging software"));
    QCOMPARE(about.purpose()->font().pixelSize(), 20);
    QVERIFY(about.purpose()->font().bold());
    // The version is the project's, from CMake.
    QCOMPARE(about.version()->text(), QString("Version " KESTROVA_VERSION));
    QVERIFY(!about.notice()->text().isEmpty());

    about.showBox();
    QCOMPARE(about.contentPanel()->geometry(), about.rect());
    // Top to bottom: logo, name, purpose, version, notice.
    const QList<QWidget *> order = {about.findChild<QLabel *>("programIcon"), about.productName(), about.purpose(),
                                    about.version(), about.notice()};
    for (qsizetype i = 1; i < order.size(); ++i)
        QVERIFY(order[i - 1]->geometry().top() < order[i]->geometry().top());
    about.close();
}

void TestSplashAbout::logoDrawnInTheMiddle()
{
    // The about box centres the logo's picture; its drawing must not hug the left edge.
    const QImage logo = BrandArt::logo(QSize(250, 46)).toImage();
    int left = logo.width();
    int right = -1;
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x) {
            if (qAlpha(logo.pixel(x, y)) > 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    QVERIFY(right > left);
    const int rightMargin = logo.width() - 1 - right;
    QVERIFY2(std::abs(left - rightMargin) <= 8, qPrintable(QString("%1 / %2").arg(left).arg(rightMargin)));
}

void TestSplashAbout::pointerMovementClosesAboutBox()
{
    AboutDialog about;
    about.showBox();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY(about.isVisible());
    QWidget *target = about.purpose();
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), target->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QVERIFY(!about.isVisible());

    // It comes back on the next request.
    about.showBox();
    QVERIFY(about.isVisible());
}

void TestSplashAbout::keyboardAndButtonCloseAboutBox_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("Enter on the focused button") << "enter";
    QTest::newRow("click on OK") << "click";
}

void TestSplashAbout::keyboardAndButtonCloseAboutBox()
{
    QFETCH(QString, way);
    AboutDialog about;
    about.showBox();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY(about.okButton()->isVisible());
    QVERIFY(about.okButton()->geometry().bottom() < about.contentPanel()->height());
    QCOMPARE(QApplication::focusWidget(), about.okButton());

    if (way == "escape")
        QTest::keyClick(about.okButton(), Qt::Key_Escape);
    else if (way == "enter")
        QTest::keyClick(about.okButton(), Qt::Key_Return);
    else
        about.okButton()->click();
    QVERIFY(!about.isVisible());
}

QTEST_MAIN(TestSplashAbout)
#include "tst_splashabout.moc"
