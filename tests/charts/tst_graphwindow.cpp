#include "charts/model/ChartModel.h"
#include "charts/plot/ChartView.h"
#include "charts/windows/GraphWindow.h"
#include "config/KestrovaPaths.h"
#include "tests/charts/support/TempHome.h"
#include "tests/support/RecordingSeam.h"

#include <QHeaderView>
#include <QPointer>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <qcustomplot.h>

namespace {

constexpr double Noon = 44986.5; // 1 Mar 2023 12:00
constexpr double Second = 1.0 / 86400.0;
const QString Channel = QStringLiteral("Flow");

QToolButton *toolButton(const GraphWindow &form, const char *name)
{
    auto *button = form.findChild<QToolButton *>(QString::fromLatin1(name));
    Q_ASSERT(button);
    return button;
}

bool near(double a, double b, double tolerance)
{
    return qAbs(a - b) <= tolerance;
}

} // namespace

class TestGraphWindow : public QObject {
    Q_OBJECT
private slots:
    void followWindow_data();
    void followWindow();
    void followModeKeepsNewestPointInMiddle();
    void fitBestAndFollowArePairedToggles();
    void zoomButtons_data();
    void zoomButtons();
    void saveThenLoadZoomKeepsOtherLines();
    void loadZoomWithoutKeysGivesZeroWindow();
    void loadZoomRefusesText();
    void zoomWithMissingChannelFileIsReported();
    void secondShowingRestoresZoom();
    void secondShowingKeepsScalingWhereNothingWasSaved_data();
    void secondShowingKeepsScalingWhereNothingWasSaved();
    void restoreOnShowRefusesMissingKey();
    void closeSavesZoomAndDeletes();
    void gridHasColumnsPerSeriesAndGrowsWithPoints();
    void renderedWindowShowsTheCurve();
    void threeDButtonToggles();
    void dialogButtonsStayHiddenUntilWanted();
    void unshownWindowWorksButBuildsAndDrawsNothing();
    void gridAskedForBeforeTheShowIsMade();
    void chartKeepsTwoThirdsOfTheWindow_data();
    void chartKeepsTwoThirdsOfTheWindow();
    void brokenCurveLeavesTheSilenceEmpty();
};

void TestGraphWindow::followWindow_data()
{
    QTest::addColumn<uint>("readInterval");
    QTest::addColumn<int>("formatIndex");
    QTest::addColumn<double>("halfTimeSeconds");
    QTest::addColumn<double>("halfValue");

    QTest::newRow("1000 ms, two decimals") << 1000u << 2 << 6.0 << 0.02;
    QTest::newRow("100 ms, no decimals") << 100u << 0 << 0.6 << 2.0;
    QTest::newRow("10 ms, four decimals") << 10u << 4 << 0.06 << 0.0002;
    QTest::newRow("format 5 steps by one") << 1000u << 5 << 6.0 << 2.0;
    QTest::newRow("format 6 steps by one") << 1000u << 6 << 6.0 << 2.0;
    QTest::newRow("no format") << 1000u << -1 << 6.0 << 2.0;
}

void TestGraphWindow::followWindow()
{
    QFETCH(uint, readInterval);
    QFETCH(int, formatIndex);
    QFETCH(double, halfTimeSeconds);
    QFETCH(double, halfValue);

    const ZoomWindow window = GraphWindow::followWindow(Noon, 23.5, readInterval, formatIndex);
    QVERIFY(near(window.leftMin, 23.5 - halfValue, 1e-12));
    QVERIFY(near(window.leftMax, 23.5 + halfValue, 1e-12));
    // The time step keeps ten decimal places of a day, so it is within 5e-11 days of exact.
    QVERIFY(near((window.bottomMax - Noon) * 86400.0, halfTimeSeconds, 6 * 5e-11 * 86400.0));
    QVERIFY(near((Noon - window.bottomMin) * 86400.0, halfTimeSeconds, 6 * 5e-11 * 86400.0));
}

void TestGraphWindow::followModeKeepsNewestPointInMiddle()
{
    GraphWindow form;
    form.resize(700, 500);
    form.setReadInterval(1000);
    form.setDecimalsIndex(2);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    toolButton(form, "zoomLastButton")->click();
    QVERIFY(form.followsLastValue());
    for (int i = 0; i < 5; ++i)
        form.feedChartPoint(Channel, Sample{Noon + i * Second, 10.0 + i, QString::number(10 + i)}, 0xFF);
    form.feedChartPoint("Other", Sample{Noon, 500, "500"}, 0xFF00);

    const double lastX = Noon + 4 * Second;
    QTRY_VERIFY(near(form.chart()->zoomWindow().leftMin, 13.98, 1e-9));
    ZoomWindow window = form.chart()->zoomWindow();
    QVERIFY(near(window.leftMax, 14.02, 1e-9));
    QVERIFY(near((window.bottomMin + window.bottomMax) / 2, lastX, 1e-9));
    QVERIFY(near((window.bottomMax - window.bottomMin) * 86400, 12.0, 1e-3));

    form.feedChartPoint(Channel, Sample{Noon + 5 * Second, 20, "20"}, 0xFF);
    QTRY_VERIFY(near(form.chart()->zoomWindow().leftMax, 20.02, 1e-9));
    window = form.chart()->zoomWindow();
    QVERIFY(near((window.bottomMin + window.bottomMax) / 2, Noon + 5 * Second, 1e-9));

    toolButton(form, "fitBestButton")->click();
    QVERIFY(!form.followsLastValue());
    QVERIFY(form.chart()->leftAxisAutomatic());
    // Every value in view, with room above and below.
    QTRY_VERIFY(form.chart()->zoomWindow().leftMax > 500);
    QVERIFY(form.chart()->zoomWindow().leftMin < 10);
    QVERIFY(form.chart()->zoomWindow().leftMin > 10 - 0.1 * 490);
}

void TestGraphWindow::fitBestAndFollowArePairedToggles()
{
    GraphWindow form;
    QToolButton *fit = toolButton(form, "fitBestButton");
    QToolButton *last = toolButton(form, "zoomLastButton");
    fit->click();
    QVERIFY(fit->isChecked() && !last->isChecked());
    last->click();
    QVERIFY(!fit->isChecked() && last->isChecked());
    last->click();
    QVERIFY(!fit->isChecked() && !last->isChecked());
    fit->click();
    fit->click();
    QVERIFY(!fit->isChecked() && !last->isChecked());
}

void TestGraphWindow::zoomButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<double>("expectedSpan");
    QTest::newRow("Zoom In") << "zoomInButton" << 10.0 / 1.2;
    QTest::newRow("Zoom Out") << "zoomOutButton" << 10.0 / 0.8;
}

void TestGraphWindow::zoomButtons()
{
    QFETCH(QString, button);
    QFETCH(double, expectedSpan);
    GraphWindow form;
    form.chart()->setZoomWindow(ZoomWindow{0, 10, Noon, Noon + 10 * Second});
    toolButton(form, button.toLatin1().constData())->click();
    const ZoomWindow window = form.chart()->zoomWindow();
    QVERIFY(near(window.leftMax - window.leftMin, expectedSpan, 1e-9));
    QVERIFY(near((window.bottomMax - window.bottomMin) * 86400, expectedSpan, 1e-4));
    QVERIFY(near(window.leftMin + window.leftMax, 10, 1e-9));
}

void TestGraphWindow::saveThenLoadZoomKeepsOtherLines()
{
    TempHome home;
    RecordingSeam messages;
    const QString path = home.writeChannelFile(Channel, "ChannelName=Flow\r\nLeftMin=0\r\nLeftMax=0\r\n"
                                                         "ReadInterval=1,000\r\nBottomMin=0\r\nBottomMax=0\r\n"
                                                         "TitleName=Flow rate\r\n");
    GraphWindow form;
    form.setChannelName(Channel);
    const ZoomWindow saved{-1.23456789012345, 98765.4321098765, 45000.1234567891, 45000.9876543219};
    form.chart()->setZoomWindow(saved);
    toolButton(form, "saveZoomButton")->click();
    QVERIFY2(messages.messages.isEmpty(), qPrintable(messages.messages.join('\n')));

    const QStringList lines = TempHome::readFile(path).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[0], QString("ChannelName=Flow"));
    QCOMPARE(lines[1], QString("LeftMin=-1.23456789012345"));
    QCOMPARE(lines[2], QString("LeftMax=98765.4321098765"));
    QCOMPARE(lines[3], QString("ReadInterval=1,000"));
    QCOMPARE(lines[4], QString("BottomMin=45000.1234567891"));
    QCOMPARE(lines[5], QString("BottomMax=45000.9876543219"));
    QCOMPARE(lines[6], QString("TitleName=Flow rate"));

    form.chart()->setZoomWindow(ZoomWindow{1, 2, 3, 4});
    toolButton(form, "loadZoomButton")->click();
    const ZoomWindow loaded = form.chart()->zoomWindow();
    QCOMPARE(loaded.leftMin, saved.leftMin);
    QCOMPARE(loaded.leftMax, saved.leftMax);
    QVERIFY(near(loaded.bottomMin, saved.bottomMin, 1e-10));
    QVERIFY(near(loaded.bottomMax, saved.bottomMax, 1e-10));
}

void TestGraphWindow::loadZoomWithoutKeysGivesZeroWindow()
{
    TempHome home;
    RecordingSeam messages;
    home.writeChannelFile(Channel, "ChannelName=Flow\r\nLeftMin=\r\n");
    GraphWindow form;
    form.setChannelName(Channel);
    form.chart()->setZoomWindow(ZoomWindow{5, 9, Noon, Noon + 1});

    QVERIFY(form.loadWindowZoom());
    QVERIFY(messages.messages.isEmpty());
    // The plot cannot show an empty range: the window is centred on 0 instead.
    const ZoomWindow window = form.chart()->zoomWindow();
    QVERIFY(near(window.leftMin + window.leftMax, 0, 1e-12));
    QVERIFY(window.leftMax - window.leftMin <= 1);
    QVERIFY(near(window.bottomMin + window.bottomMax, 0, 1e-9));
    QVERIFY(!form.chart()->leftAxisAutomatic());
}

void TestGraphWindow::loadZoomRefusesText()
{
    TempHome home;
    RecordingSeam messages;
    home.writeChannelFile(Channel, "LeftMin=1\r\nLeftMax=abc\r\nBottomMin=2\r\nBottomMax=3\r\n");
    GraphWindow form;
    form.setChannelName(Channel);
    const ZoomWindow before{5, 9, Noon, Noon + 1};
    form.chart()->setZoomWindow(before);

    QVERIFY(!form.loadWindowZoom());
    QCOMPARE(messages.messages, QStringList{"Error: 'abc' is not a valid floating point value"});
    QCOMPARE(form.chart()->zoomWindow().leftMin, before.leftMin);
    QCOMPARE(form.chart()->zoomWindow().leftMax, before.leftMax);
}

void TestGraphWindow::zoomWithMissingChannelFileIsReported()
{
    TempHome home;
    RecordingSeam messages;
    GraphWindow form;
    form.setChannelName(Channel);
    QVERIFY(!form.saveWindowZoom());
    QVERIFY(!form.loadWindowZoom());
    QCOMPARE(messages.messages.size(), 2);
    QVERIFY(messages.messages[0].startsWith("Error: Cannot open file"));
    QVERIFY(!QFile::exists(*KestrovaPaths::channelFilePath(Channel)));
}

void TestGraphWindow::secondShowingRestoresZoom()
{
    TempHome home;
    RecordingSeam messages;
    home.writeChannelFile(Channel, "LeftMin=2\r\nLeftMax=8\r\nBottomMin=45000.5\r\nBottomMax=45001\r\n");
    GraphWindow form;
    form.setChannelName(Channel);
    form.resize(600, 400);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.chart()->leftAxisAutomatic());
    QCOMPARE(form.chart()->bottomAxisDateTimeFormat(), ChartView::TimeFormat);

    form.hide();
    form.show();
    QVERIFY(messages.messages.isEmpty());
    QVERIFY(!form.chart()->leftAxisAutomatic());
    const ZoomWindow window = form.chart()->zoomWindow();
    QCOMPARE(window.leftMin, 2.0);
    QCOMPARE(window.leftMax, 8.0);
    QVERIFY(near(window.bottomMin, 45000.5, 1e-9));
    QVERIFY(near(window.bottomMax, 45001, 1e-9));
    QCOMPARE(form.chart()->bottomAxisDateTimeFormat(), ChartView::DateTimeFormat);
}

void TestGraphWindow::secondShowingKeepsScalingWhereNothingWasSaved_data()
{
    QTest::addColumn<QString>("zoomKeys");
    QTest::addColumn<bool>("bottomRestored");
    // A channel's start writes all four as "0": no zoom saved yet.
    QTest::newRow("the start's zeros") << "LeftMin=0\r\nLeftMax=0\r\nBottomMin=0\r\nBottomMax=0\r\n" << false;
    QTest::newRow("a time window only") << "LeftMin=7\r\nLeftMax=7\r\nBottomMin=45000.5\r\nBottomMax=45001\r\n"
                                         << true;
}

void TestGraphWindow::secondShowingKeepsScalingWhereNothingWasSaved()
{
    QFETCH(QString, zoomKeys);
    QFETCH(bool, bottomRestored);
    TempHome home;
    RecordingSeam messages;
    home.writeChannelFile(Channel, zoomKeys);
    GraphWindow form;
    form.setChannelName(Channel);
    form.resize(600, 400);
    for (int i = 0; i < 5; ++i)
        form.feedChartPoint(Channel, Sample{Noon + i * Second, 20.0 + i, QString::number(20 + i)}, 0xFF);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.hide();
    form.show();
    form.chart()->replotNow();

    QVERIFY(messages.messages.isEmpty());
    // An empty stored window would show one second around 30 December 1899, with no point in it.
    const ZoomWindow window = form.chart()->zoomWindow();
    QVERIFY(form.chart()->leftAxisAutomatic());
    QVERIFY(window.leftMin <= 20 && window.leftMax >= 24);
    QCOMPARE(form.chart()->bottomAxisAutomatic(), !bottomRestored);
    if (bottomRestored) {
        QVERIFY(near(window.bottomMin, 45000.5, 1e-9));
        QVERIFY(near(window.bottomMax, 45001, 1e-9));
    } else {
        QVERIFY(window.bottomMin <= Noon && window.bottomMax >= Noon + 4 * Second);
    }
    QCOMPARE(form.chart()->bottomAxisDateTimeFormat(), ChartView::DateTimeFormat);
}

void TestGraphWindow::restoreOnShowRefusesMissingKey()
{
    TempHome home;
    RecordingSeam messages;
    home.writeChannelFile(Channel, "LeftMin=2\r\nLeftMax=8\r\nBottomMin=45000\r\n");
    GraphWindow form;
    form.setChannelName(Channel);
    form.show();
    form.hide();
    form.show();
    QCOMPARE(messages.messages, QStringList{"Error: '' is not a valid floating point value"});
    QVERIFY(form.chart()->leftAxisAutomatic());
}

void TestGraphWindow::closeSavesZoomAndDeletes()
{
    TempHome home;
    RecordingSeam messages;
    const QString path = home.writeChannelFile(Channel, "ChannelName=Flow\r\n");
    QPointer<GraphWindow> form = new GraphWindow;
    form->setChannelName(Channel);
    form->chart()->setZoomWindow(ZoomWindow{0.5, 1.5, 45000.25, 45000.75});
    form->show();
    QVERIFY(form->close());
    QTRY_VERIFY(form.isNull());
    QCOMPARE(TempHome::readFile(path),
             QString("ChannelName=Flow\r\nLeftMin=0.5\r\nLeftMax=1.5\r\nBottomMin=45000.25\r\nBottomMax=45000.75\r\n"));
}

void TestGraphWindow::gridHasColumnsPerSeriesAndGrowsWithPoints()
{
    GraphWindow form;
    form.resize(700, 500);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.feedChartPoint(Channel, Sample{Noon, 1.5, "1.5"}, 0xFF);
    form.feedChartPoint(Channel, Sample{Noon + Second, 2.5, "2.5"}, 0xFF);
    form.feedChartPoint("Level", Sample{Noon, 7, "7"}, 0xFF00);

    QAbstractItemModel *grid = form.grid()->model();
    QTRY_COMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->columnCount(), 4);
    QCOMPARE(grid->headerData(1, Qt::Horizontal).toString(), Channel);
    QCOMPARE(grid->headerData(3, Qt::Horizontal).toString(), QString("Level"));
    QCOMPARE(grid->data(grid->index(1, 0)).toString(), QString("01.03.2023 12:00:01.000"));
    QCOMPARE(grid->data(grid->index(1, 1)).toString(), QString("2.5"));
    QCOMPARE(grid->data(grid->index(0, 3)).toString(), QString("7"));
    QVERIFY(!grid->data(grid->index(1, 3)).isValid());
    QCOMPARE(form.grid()->horizontalHeader()->sectionSize(0), 110);
    QVERIFY(!(grid->flags(grid->index(0, 1)) & Qt::ItemIsEditable));

    form.feedChartPoint(Channel, Sample{Noon + 2 * Second, 3.5, "3.5"}, 0xFF);
    QTRY_COMPARE(grid->rowCount(), 3);
    QCOMPARE(form.chart()->legendText(0), Channel + QString(" 4"));
    // A channel's unit follows its latest value.
    form.feedChartPoint(Channel, Sample{Noon + 3 * Second, 6, "6", "bar"}, 0xFF);
    QTRY_COMPARE(form.chart()->legendText(0), Channel + QString(" 6 bar"));
}

void TestGraphWindow::renderedWindowShowsTheCurve()
{
    GraphWindow form;
    form.resize(700, 500);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int i = 0; i < 50; ++i)
        form.feedChartPoint(Channel, Sample{Noon + i * Second, (i % 10) * 1.0, QString::number(i % 10)}, 0x00FFFF);
    QTRY_COMPARE(form.grid()->model()->rowCount(), 50);

    const QImage image = form.chart()->grab().toImage();
    int curvePixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(255, 255, 0))
                ++curvePixels;
    QVERIFY2(curvePixels > 100, qPrintable(QString::number(curvePixels)));
}

void TestGraphWindow::threeDButtonToggles()
{
    GraphWindow form;
    QToolButton *button = toolButton(form, "threeDButton");
    QVERIFY(!form.chart()->is3D());
    button->click();
    QVERIFY(form.chart()->is3D());
    button->click();
    QVERIFY(!form.chart()->is3D());
}

void TestGraphWindow::dialogButtonsStayHiddenUntilWanted()
{
    GraphWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QToolButton *settings = toolButton(form, "settingsButton");
    QToolButton *write = toolButton(form, "writeButton");
    QVERIFY(!settings->isVisible());
    QVERIFY(!write->isVisible());
    QVERIFY(toolButton(form, "zoomInButton")->isVisible());

    form.setDialogButtonsVisible(true);
    QTRY_VERIFY(settings->isVisible());
    QSignalSpy settingsSpy(&form, &GraphWindow::channelSettingsRequested);
    QSignalSpy writeSpy(&form, &GraphWindow::writeRegisterRequested);
    settings->click();
    write->click();
    QCOMPARE(settingsSpy.count(), 1);
    QCOMPARE(writeSpy.count(), 1);
}

void TestGraphWindow::unshownWindowWorksButBuildsAndDrawsNothing()
{
    TempHome home;
    RecordingSeam messages;
    home.writeChannelFile(Channel, "ChannelName=Flow\r\n");
    GraphWindow form;
    form.setChannelName(Channel);
    form.resize(700, 500);
    QSignalSpy drawn(form.chart()->plot(), &QCustomPlot::afterReplot);
    form.feedChartPoint(Channel, Sample{Noon, 1.5, "1.5"}, 0xFF);
    form.setDialogButtonsVisible(true);
    QTest::qWait(100);
    QCOMPARE(drawn.count(), 0);
    QVERIFY(!form.findChild<QToolBar *>());
    QVERIFY(!form.findChild<QTableView *>());

    // Its buttons answer before they are in a tool bar.
    form.chart()->setZoomWindow(ZoomWindow{0, 10, Noon, Noon + 10 * Second});
    toolButton(form, "saveZoomButton")->click();
    QVERIFY(TempHome::readFile(*KestrovaPaths::channelFilePath(Channel)).contains("LeftMax=10"));
    QVERIFY(messages.messages.isEmpty());

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(drawn.count() > 0);
    auto *toolBar = form.findChild<QToolBar *>();
    QVERIFY(toolBar);
    QCOMPARE(toolButton(form, "zoomInButton")->parentWidget(), toolBar);
    QTRY_VERIFY(toolButton(form, "settingsButton")->isVisible());
    QTRY_COMPARE(form.grid()->model()->rowCount(), 1);
}

void TestGraphWindow::gridAskedForBeforeTheShowIsMade()
{
    GraphWindow form;
    form.feedChartPoint(Channel, Sample{Noon, 1.5, "1.5"}, 0xFF);
    QTableView *grid = form.grid();
    QVERIFY(grid);
    QCOMPARE(grid->accessibleName(), QString("Values"));
    QCOMPARE(grid->model()->columnCount(), 2);
    QCOMPARE(form.grid(), grid);
}

void TestGraphWindow::chartKeepsTwoThirdsOfTheWindow_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("gridKeepsItsHeight");
    QTest::newRow("small window") << 240 << false;
    QTest::newRow("designed window") << 600 << true;
    QTest::newRow("tall window") << 900 << true;
}

void TestGraphWindow::chartKeepsTwoThirdsOfTheWindow()
{
    QFETCH(int, height);
    QFETCH(bool, gridKeepsItsHeight);
    GraphWindow form;
    form.resize(700, height);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const int twoThirds = (2 * height + 2) / 3;
    QTRY_VERIFY2(form.chart()->height() >= twoThirds,
                 qPrintable(QString("chart %1 of %2").arg(form.chart()->height()).arg(height)));
    if (gridKeepsItsHeight)
        QCOMPARE(form.grid()->height(), 141); // the grid does not grow with the window

    // Dragging the splitter up to the tool bar cannot take the chart's share either.
    auto *splitter = form.findChild<QSplitter *>("chartSplitter");
    QVERIFY(splitter);
    QSplitterHandle *handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    const QPoint top(grip.x(), grip.y() - height);
    for (const auto &[type, at, button] : {std::tuple{QEvent::MouseButtonPress, grip, Qt::LeftButton},
                                           std::tuple{QEvent::MouseMove, top, Qt::NoButton},
                                           std::tuple{QEvent::MouseButtonRelease, top, Qt::LeftButton}}) {
        QMouseEvent event(type, at, handle->mapToGlobal(at), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &event);
    }
    QTRY_VERIFY2(form.chart()->height() >= twoThirds, qPrintable(QString::number(form.chart()->height())));

    // The operator's sizes come back in a new window.
    const QByteArray state = form.splitterState();
    GraphWindow again;
    again.resize(700, height);
    again.restoreSplitterState(state);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QTRY_COMPARE(again.grid()->height(), form.grid()->height());
}

void TestGraphWindow::brokenCurveLeavesTheSilenceEmpty()
{
    GraphWindow form;
    form.resize(700, 500);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Ten seconds of values, twenty without, ten with again.
    for (int i = 0; i < 10; ++i)
        form.feedChartPoint(Channel, Sample{Noon + i * Second, 4.0 + i % 3, QString::number(4 + i % 3)}, 0x00FFFF);
    form.breakCurve(Channel);
    for (int i = 30; i < 40; ++i)
        form.feedChartPoint(Channel, Sample{Noon + i * Second, 4.0 + i % 3, QString::number(4 + i % 3)}, 0x00FFFF);
    form.chart()->fitBest();
    form.chart()->replotNow();

    const QImage image = form.chart()->plot()->grab().toImage();
    QCPAxis *bottom = form.chart()->plot()->xAxis;
    auto curvePixelsInColumns = [&](double fromSecond, double toSecond) {
        const int from = int(bottom->coordToPixel(Noon + fromSecond * Second));
        const int to = int(bottom->coordToPixel(Noon + toSecond * Second));
        int count = 0;
        for (int x = std::max(0, from); x <= std::min(image.width() - 1, to); ++x)
            for (int y = 0; y < image.height(); ++y) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() > 200 && c.blue() < 100)
                    ++count;
            }
        return count;
    };
    QVERIFY(curvePixelsInColumns(1, 8) > 20);
    QVERIFY(curvePixelsInColumns(31, 38) > 20);
    QCOMPARE(curvePixelsInColumns(12, 27), 0);
}

QTEST_MAIN(TestGraphWindow)
#include "tst_graphwindow.moc"
