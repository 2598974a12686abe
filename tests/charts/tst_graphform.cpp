#include "ChartTime.h"
#include "KestrovaPaths.h"
#include "TChartModel.h"
#include "TChartView.h"
#include "TGraphForm.h"
#include "TRecordingSeam.h"
#include "TTempHome.h"

#include <QHeaderView>
#include <QPointer>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <qcustomplot.h>

namespace {

constexpr double kNoon = 44986.5; // 1 Mar 2023 12:00
constexpr double kSecond = 1.0 / 86400.0;
const QString kChannel = QStringLiteral("Flow");

QToolButton *Button(const TGraphForm &form, const char *name)
{
    auto *button = form.findChild<QToolButton *>(QString::fromLatin1(name));
    Q_ASSERT(button);
    return button;
}

bool Near(double a, double b, double tolerance)
{
    return qAbs(a - b) <= tolerance;
}

} // namespace

class TestGraphForm : public QObject {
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
    void restoreOnShowRefusesMissingKey();
    void closeSavesZoomAndDeletes();
    void gridHasColumnsPerSeriesAndGrowsWithPoints();
    void renderedWindowShowsTheCurve();
    void pointsFromAWorkerArriveInOrder();
    void threeDButtonToggles();
    void dialogButtonsStayHiddenUntilWanted();
};

void TestGraphForm::followWindow_data()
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

void TestGraphForm::followWindow()
{
    QFETCH(uint, readInterval);
    QFETCH(int, formatIndex);
    QFETCH(double, halfTimeSeconds);
    QFETCH(double, halfValue);

    const TZoomWindow window = TGraphForm::FollowWindow(kNoon, 23.5, readInterval, formatIndex);
    QVERIFY(Near(window.LeftMin, 23.5 - halfValue, 1e-12));
    QVERIFY(Near(window.LeftMax, 23.5 + halfValue, 1e-12));
    // The time step keeps ten decimal places of a day, so it is within 5e-11 days of exact.
    QVERIFY(Near((window.BottomMax - kNoon) * 86400.0, halfTimeSeconds, 6 * 5e-11 * 86400.0));
    QVERIFY(Near((kNoon - window.BottomMin) * 86400.0, halfTimeSeconds, 6 * 5e-11 * 86400.0));
}

void TestGraphForm::followModeKeepsNewestPointInMiddle()
{
    TGraphForm form;
    form.resize(700, 500);
    form.SetReadInterval(1000);
    form.SetFormatFloat(2);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    Button(form, "SpeedZoomLast")->click();
    QVERIFY(form.FollowsLastValue());
    for (int i = 0; i < 5; ++i)
        form.FeedChartPoint(kChannel, kNoon + i * kSecond, 10 + i, QString("Flow %1").arg(10 + i), 0xFF);
    form.FeedChartPoint("Other", kNoon, 500, "Other 500", 0xFF00);

    const double lastX = kNoon + 4 * kSecond;
    QTRY_VERIFY(Near(form.Chart()->ZoomWindow().LeftMin, 13.98, 1e-9));
    TZoomWindow window = form.Chart()->ZoomWindow();
    QVERIFY(Near(window.LeftMax, 14.02, 1e-9));
    QVERIFY(Near((window.BottomMin + window.BottomMax) / 2, lastX, 1e-9));
    QVERIFY(Near((window.BottomMax - window.BottomMin) * 86400, 12.0, 1e-3));

    form.FeedChartPoint(kChannel, kNoon + 5 * kSecond, 20, "Flow 20", 0xFF);
    QTRY_VERIFY(Near(form.Chart()->ZoomWindow().LeftMax, 20.02, 1e-9));
    window = form.Chart()->ZoomWindow();
    QVERIFY(Near((window.BottomMin + window.BottomMax) / 2, kNoon + 5 * kSecond, 1e-9));

    Button(form, "SpeedButton11")->click();
    QVERIFY(!form.FollowsLastValue());
    QVERIFY(form.Chart()->LeftAxisAutomatic());
    QTRY_VERIFY(form.Chart()->ZoomWindow().LeftMax >= 500);
    QVERIFY(Near(form.Chart()->ZoomWindow().LeftMin, 10, 1e-9));
}

void TestGraphForm::fitBestAndFollowArePairedToggles()
{
    TGraphForm form;
    QToolButton *fit = Button(form, "SpeedButton11");
    QToolButton *last = Button(form, "SpeedZoomLast");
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

void TestGraphForm::zoomButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<double>("expectedSpan");
    QTest::newRow("Zoom In") << "SpeedButton7" << 10.0 / 1.2;
    QTest::newRow("Zoom Out") << "SpeedButton6" << 10.0 / 0.8;
}

void TestGraphForm::zoomButtons()
{
    QFETCH(QString, button);
    QFETCH(double, expectedSpan);
    TGraphForm form;
    form.Chart()->SetZoomWindow(TZoomWindow{0, 10, kNoon, kNoon + 10 * kSecond});
    Button(form, button.toLatin1().constData())->click();
    const TZoomWindow window = form.Chart()->ZoomWindow();
    QVERIFY(Near(window.LeftMax - window.LeftMin, expectedSpan, 1e-9));
    QVERIFY(Near((window.BottomMax - window.BottomMin) * 86400, expectedSpan, 1e-4));
    QVERIFY(Near(window.LeftMin + window.LeftMax, 10, 1e-9));
}

void TestGraphForm::saveThenLoadZoomKeepsOtherLines()
{
    TTempHome home;
    TRecordingSeam messages;
    const QString path = home.WriteChannelFile(kChannel, "ChannelName=Flow\r\nLeftMin=0\r\nLeftMax=0\r\n"
                                                         "ReadInterval=1,000\r\nBottomMin=0\r\nBottomMax=0\r\n"
                                                         "TitleName=Flow rate\r\n");
    TGraphForm form;
    form.SetChannelName(kChannel);
    const TZoomWindow saved{-1.23456789012345, 98765.4321098765, 45000.1234567891, 45000.9876543219};
    form.Chart()->SetZoomWindow(saved);
    Button(form, "SpeedButton9")->click();
    QVERIFY2(messages.Messages.isEmpty(), qPrintable(messages.Messages.join('\n')));

    const QStringList lines = TTempHome::ReadFile(path).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[0], QString("ChannelName=Flow"));
    QCOMPARE(lines[1], QString("LeftMin=-1.23456789012345"));
    QCOMPARE(lines[2], QString("LeftMax=98765.4321098765"));
    QCOMPARE(lines[3], QString("ReadInterval=1,000"));
    QCOMPARE(lines[4], QString("BottomMin=45000.1234567891"));
    QCOMPARE(lines[5], QString("BottomMax=45000.9876543219"));
    QCOMPARE(lines[6], QString("TitleName=Flow rate"));

    form.Chart()->SetZoomWindow(TZoomWindow{1, 2, 3, 4});
    Button(form, "SpeedButton4")->click();
    const TZoomWindow loaded = form.Chart()->ZoomWindow();
    QCOMPARE(loaded.LeftMin, saved.LeftMin);
    QCOMPARE(loaded.LeftMax, saved.LeftMax);
    QVERIFY(Near(loaded.BottomMin, saved.BottomMin, 1e-10));
    QVERIFY(Near(loaded.BottomMax, saved.BottomMax, 1e-10));
}

void TestGraphForm::loadZoomWithoutKeysGivesZeroWindow()
{
    TTempHome home;
    TRecordingSeam messages;
    home.WriteChannelFile(kChannel, "ChannelName=Flow\r\nLeftMin=\r\n");
    TGraphForm form;
    form.SetChannelName(kChannel);
    form.Chart()->SetZoomWindow(TZoomWindow{5, 9, kNoon, kNoon + 1});

    QVERIFY(form.LoadWindowZoom());
    QVERIFY(messages.Messages.isEmpty());
    // The plot cannot show an empty range: the window is centred on 0 instead.
    const TZoomWindow window = form.Chart()->ZoomWindow();
    QVERIFY(Near(window.LeftMin + window.LeftMax, 0, 1e-12));
    QVERIFY(window.LeftMax - window.LeftMin <= 1);
    QVERIFY(Near(window.BottomMin + window.BottomMax, 0, 1e-9));
    QVERIFY(!form.Chart()->LeftAxisAutomatic());
}

void TestGraphForm::loadZoomRefusesText()
{
    TTempHome home;
    TRecordingSeam messages;
    home.WriteChannelFile(kChannel, "LeftMin=1\r\nLeftMax=abc\r\nBottomMin=2\r\nBottomMax=3\r\n");
    TGraphForm form;
    form.SetChannelName(kChannel);
    const TZoomWindow before{5, 9, kNoon, kNoon + 1};
    form.Chart()->SetZoomWindow(before);

    QVERIFY(!form.LoadWindowZoom());
    QCOMPARE(messages.Messages, QStringList{"Error: 'abc' is not a valid floating point value"});
    QCOMPARE(form.Chart()->ZoomWindow().LeftMin, before.LeftMin);
    QCOMPARE(form.Chart()->ZoomWindow().LeftMax, before.LeftMax);
}

void TestGraphForm::zoomWithMissingChannelFileIsReported()
{
    TTempHome home;
    TRecordingSeam messages;
    TGraphForm form;
    form.SetChannelName(kChannel);
    QVERIFY(!form.SaveWindowZoom());
    QVERIFY(!form.LoadWindowZoom());
    QCOMPARE(messages.Messages.size(), 2);
    QVERIFY(messages.Messages[0].startsWith("Error: Cannot open file"));
    QVERIFY(!QFile::exists(*KestrovaPaths::ChannelFilePath(kChannel)));
}

void TestGraphForm::secondShowingRestoresZoom()
{
    TTempHome home;
    TRecordingSeam messages;
    home.WriteChannelFile(kChannel, "LeftMin=2\r\nLeftMax=8\r\nBottomMin=45000.5\r\nBottomMax=45001\r\n");
    TGraphForm form;
    form.SetChannelName(kChannel);
    form.resize(600, 400);

    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.Chart()->LeftAxisAutomatic());
    QCOMPARE(form.Chart()->BottomAxisDateTimeFormat(), TChartView::kTimeFormat);

    form.hide();
    form.show();
    QVERIFY(messages.Messages.isEmpty());
    QVERIFY(!form.Chart()->LeftAxisAutomatic());
    const TZoomWindow window = form.Chart()->ZoomWindow();
    QCOMPARE(window.LeftMin, 2.0);
    QCOMPARE(window.LeftMax, 8.0);
    QVERIFY(Near(window.BottomMin, 45000.5, 1e-9));
    QVERIFY(Near(window.BottomMax, 45001, 1e-9));
    QCOMPARE(form.Chart()->BottomAxisDateTimeFormat(), TChartView::kDateTimeFormat);
}

void TestGraphForm::restoreOnShowRefusesMissingKey()
{
    TTempHome home;
    TRecordingSeam messages;
    home.WriteChannelFile(kChannel, "LeftMin=2\r\nLeftMax=8\r\nBottomMin=45000\r\n");
    TGraphForm form;
    form.SetChannelName(kChannel);
    form.show();
    form.hide();
    form.show();
    QCOMPARE(messages.Messages, QStringList{"Error: '' is not a valid floating point value"});
    QVERIFY(form.Chart()->LeftAxisAutomatic());
}

void TestGraphForm::closeSavesZoomAndDeletes()
{
    TTempHome home;
    TRecordingSeam messages;
    const QString path = home.WriteChannelFile(kChannel, "ChannelName=Flow\r\n");
    QPointer<TGraphForm> form = new TGraphForm;
    form->SetChannelName(kChannel);
    form->Chart()->SetZoomWindow(TZoomWindow{0.5, 1.5, 45000.25, 45000.75});
    form->show();
    QVERIFY(form->close());
    QTRY_VERIFY(form.isNull());
    QCOMPARE(TTempHome::ReadFile(path),
             QString("ChannelName=Flow\r\nLeftMin=0.5\r\nLeftMax=1.5\r\nBottomMin=45000.25\r\nBottomMax=45000.75\r\n"));
}

void TestGraphForm::gridHasColumnsPerSeriesAndGrowsWithPoints()
{
    TGraphForm form;
    form.resize(700, 500);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.FeedChartPoint(kChannel, kNoon, 1.5, "Flow 1.5", 0xFF);
    form.FeedChartPoint(kChannel, kNoon + kSecond, 2.5, "Flow 2.5", 0xFF);
    form.FeedChartPoint("Level", kNoon, 7, "Level 7", 0xFF00);

    QAbstractItemModel *grid = form.Grid()->model();
    QTRY_COMPARE(grid->rowCount(), 2);
    QCOMPARE(grid->columnCount(), 4);
    QCOMPARE(grid->headerData(1, Qt::Horizontal).toString(), kChannel);
    QCOMPARE(grid->headerData(3, Qt::Horizontal).toString(), QString("Level"));
    QCOMPARE(grid->data(grid->index(1, 0)).toString(), QString("01.03.2023 12:00:01.000"));
    QCOMPARE(grid->data(grid->index(1, 1)).toString(), QString("2.5"));
    QCOMPARE(grid->data(grid->index(0, 3)).toString(), QString("7"));
    QVERIFY(!grid->data(grid->index(1, 3)).isValid());
    QCOMPARE(form.Grid()->horizontalHeader()->sectionSize(0), 110);
    QVERIFY(!(grid->flags(grid->index(0, 1)) & Qt::ItemIsEditable));

    form.FeedChartPoint(kChannel, kNoon + 2 * kSecond, 3.5, "Flow 3.5", 0xFF);
    QTRY_COMPARE(grid->rowCount(), 3);
    QCOMPARE(form.Chart()->LegendText(0), QString("4"));
}

void TestGraphForm::renderedWindowShowsTheCurve()
{
    TGraphForm form;
    form.resize(700, 500);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (int i = 0; i < 50; ++i)
        form.FeedChartPoint(kChannel, kNoon + i * kSecond, (i % 10) * 1.0, "Flow", 0x00FFFF);
    QTRY_COMPARE(form.Grid()->model()->rowCount(), 50);

    const QImage image = form.Chart()->grab().toImage();
    int curvePixels = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(255, 255, 0))
                ++curvePixels;
    QVERIFY2(curvePixels > 100, qPrintable(QString::number(curvePixels)));
}

void TestGraphForm::pointsFromAWorkerArriveInOrder()
{
    TGraphForm form;
    QThread *worker = QThread::create([&form] {
        for (int i = 0; i < 500; ++i)
            form.FeedChartPoint(kChannel, kNoon + i * kSecond, i, QString(), 0xFF);
    });
    worker->start();
    QVERIFY(worker->wait(10000));
    delete worker;
    QTRY_VERIFY(form.ChartModel()->FindSeriesByTitle(kChannel) &&
                form.ChartModel()->FindSeriesByTitle(kChannel)->Count() == 500);
    const TChartSeries *series = form.ChartModel()->FindSeriesByTitle(kChannel);
    QCOMPARE(form.ChartModel()->SeriesCount(), 1);
    for (int i = 0; i < series->Count(); ++i)
        QCOMPARE(series->Point(i).Y, double(i));
}

void TestGraphForm::threeDButtonToggles()
{
    TGraphForm form;
    QToolButton *button = Button(form, "SpeedButton2");
    QVERIFY(!form.Chart()->Is3D());
    button->click();
    QVERIFY(form.Chart()->Is3D());
    button->click();
    QVERIFY(!form.Chart()->Is3D());
}

void TestGraphForm::dialogButtonsStayHiddenUntilWanted()
{
    TGraphForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QToolButton *settings = Button(form, "SpeedButton1");
    QToolButton *write = Button(form, "SpeedButton0");
    QVERIFY(!settings->isVisible());
    QVERIFY(!write->isVisible());
    QVERIFY(Button(form, "SpeedButton7")->isVisible());

    form.SetDialogButtonsVisible(true);
    QTRY_VERIFY(settings->isVisible());
    QSignalSpy settingsSpy(&form, &TGraphForm::ChannelSettingsRequested);
    QSignalSpy writeSpy(&form, &TGraphForm::WriteRegisterRequested);
    settings->click();
    write->click();
    QCOMPARE(settingsSpy.count(), 1);
    QCOMPARE(writeSpy.count(), 1);
}

QTEST_MAIN(TestGraphForm)
#include "tst_graphform.moc"
