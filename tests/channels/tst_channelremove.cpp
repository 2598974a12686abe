#include "tests/channels/support/ChannelBench.h"

#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "channels/ChannelController.h"
#include "channels/ChannelDialog.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ChartSeries.h"
#include "charts/windows/GraphWindow.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "tests/peers/TestPeers.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QTreeWidgetItem>

namespace {

QStringList chartListNames(const ChannelDialog &dialog)
{
    QStringList names;
    for (const QTreeWidgetItem *item : dialog.chartListItems())
        names << item->text(0);
    return names;
}

// Opens the channel's settings, stops it, sets the Chart page ticks and starts it again.
void restartWithTicks(ChannelBench &bench, int r, const QStringList &ticked)
{
    bench.controller->showChannelSettings({0, r});
    bench.dialog->stopLoggingAction->trigger();
    for (QTreeWidgetItem *item : bench.dialog->chartListItems()) {
        if (item->text(0) != bench.slot({0, r}).channelName)
            item->setCheckState(0, ticked.contains(item->text(0)) ? Qt::Checked : Qt::Unchecked);
    }
    bench.dialog->startLoggingAction->trigger();
}

bool waitForSeries(const ChannelBench &bench, int r, const QString &title)
{
    const QDeadlineTimer deadline(10000);
    const auto found = [&] {
        const GraphWindow *window = bench.views.graphWindow({0, r});
        const ChartSeries *series = window ? window->chartModel()->findSeriesByTitle(title) : nullptr;
        return series && series->count() > 0;
    };
    while (!found() && !deadline.hasExpired())
        QTest::qWait(20);
    return found();
}

} // namespace

class TestChannelRemove : public QObject {
    Q_OBJECT

private slots:
    void drawnInOtherWindows();
    void removeMiddleOfThree();
    void removalAnsweredNo();
    void removalClosesTheDialogWhenThePortStaysShut();
};

void TestChannelRemove::drawnInOtherWindows()
{
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), qPrintable(bench.peer->errorText()));
    for (const char *name : {"A", "B"}) {
        bench.fillChannel(name);
        bench.pressStart();
    }
    QCOMPARE(chartListNames(*bench.dialog), (QStringList{"A", "B"}));

    // B ticked on A's Chart page: B is drawn in A's window and B's file says so.
    restartWithTicks(bench, 0, {"B"});
    QVERIFY(bench.seam.messages.isEmpty());
    QCOMPARE(ChannelBench::value(bench.channelFile("B"), ChannelSeriesKey), QStringLiteral("A;"));
    QCOMPARE(ChannelBench::value(bench.channelFile("A"), ChannelSeriesKey), QString());
    QCOMPARE(bench.slot({0, 1}).chartBindings(), (ChartBindingList{{"B", {0, 1}}, {"B", {0, 0}}}));
    QVERIFY(waitForSeries(bench, 0, "B"));

    // The Chart page of A shows the tick again.
    bench.controller->showChannelSettings({0, 0});
    const QList<QTreeWidgetItem *> items = bench.dialog->chartListItems();
    QCOMPARE(items.at(0)->checkState(0), Qt::Checked);
    QCOMPARE(items.at(1)->checkState(0), Qt::Checked);

    // Unticked: the curve, the binding and the file entry go.
    restartWithTicks(bench, 0, {});
    QCOMPARE(ChannelBench::value(bench.channelFile("B"), ChannelSeriesKey), QString());
    QCOMPARE(bench.slot({0, 1}).chartBindings(), (ChartBindingList{{"B", {0, 1}}}));
    QVERIFY(!bench.views.graphWindow({0, 0})->chartModel()->findSeriesByTitle("B"));
}

void TestChannelRemove::removeMiddleOfThree()
{
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), qPrintable(bench.peer->errorText()));
    for (const char *name : {"A", "B", "C"}) {
        bench.fillChannel(name);
        bench.pressStart();
    }
    restartWithTicks(bench, 1, {"A", "C"}); // A and C drawn in B's window
    restartWithTicks(bench, 0, {"B"});      // B drawn in A's window
    QCOMPARE(ChannelBench::value(bench.channelFile("A"), ChannelSeriesKey), QStringLiteral("B;"));
    QCOMPARE(ChannelBench::value(bench.channelFile("B"), ChannelSeriesKey), QStringLiteral("A;"));
    QVERIFY(waitForSeries(bench, 0, "B"));
    QVERIFY(bench.seam.messages.isEmpty());
    const QString conf = KestrovaPaths::confFile();
    QCOMPARE(ChannelBench::value(conf, bench.node()), QStringLiteral("A;B;C;"));

    // B had been failing when it was stopped; its last poll is over before it is removed.
    bench.controller->showChannelSettings({0, 1});
    bench.dialog->stopLoggingAction->trigger();
    QTest::qWait(300);
    bench.slot({0, 1}).failedInARow = 4;
    bench.slot({0, 1}).shownFault = QStringLiteral("TIMEOUT ERROR");
    bench.pressRemove();

    QCOMPARE(bench.seam.questions.size(), 1);
    QCOMPARE(bench.seam.questions.first(),
             qMakePair(QStringLiteral("Warning"),
                       QStringLiteral("Are you sure that you want to remove the following channel: B ?")));
    QCOMPARE(bench.seam.withErrorIcon, bench.seam.questions);
    QCOMPARE(bench.registry->channelNames(0).list(), (QStringList{"A", "", "C"}));
    QVERIFY(bench.slot({0, 1}).channelName.isEmpty());
    QVERIFY(bench.slot({0, 1}).chartBindings().isEmpty());
    // A next channel of the slot starts without B's fault.
    QCOMPARE(bench.slot({0, 1}).failedInARow, 0);
    QCOMPARE(bench.slot({0, 1}).shownFault, QString());
    QCOMPARE(ChannelBench::value(conf, bench.node()), QStringLiteral("A;C;"));
    QCOMPARE(ChannelBench::value(conf, DevicesKey), bench.node() + ";");
    QCOMPARE(bench.thread(0).runningChannels.load(), 2);
    QVERIFY(bench.thread(0).isPortOpen());
    QVERIFY(!bench.dialog->isVisible());

    // Gone from every view and from the other channels.
    QVERIFY(!bench.views.graphWindow({0, 1}));
    QVERIFY(!bench.views.graphWindow({0, 0})->chartModel()->findSeriesByTitle("B"));
    QCOMPARE(bench.views.rows, (QStringList{"A", "C"}));
    QCOMPARE(bench.views.nodes.size(), 2);
    QCOMPARE(chartListNames(*bench.dialog), (QStringList{"A", "C"}));
    QCOMPARE(ChannelBench::value(bench.channelFile("A"), ChannelSeriesKey), QString());
    QCOMPARE(ChannelBench::value(bench.channelFile("C"), ChannelSeriesKey), QString());
    QCOMPARE(bench.slot({0, 0}).chartBindings(), (ChartBindingList{{"A", {0, 0}}}));
    QCOMPARE(bench.slot({0, 2}).chartBindings(), (ChartBindingList{{"C", {0, 2}}}));

    // B's own file stays, without its Series key.
    const QStringList keys = ChannelBench::keys(bench.channelFile("B"));
    QCOMPARE(keys.size(), 25);
    QVERIFY(!keys.contains(ChannelSeriesKey));

    // The next channel on the port takes the freed slot.
    bench.fillChannel("D");
    bench.pressStart();
    QCOMPARE(bench.registry->channelNames(0).list(), (QStringList{"A", "D", "C"}));
    QVERIFY(bench.views.graphWindow({0, 1}));
    QCOMPARE(ChannelBench::value(conf, bench.node()), QStringLiteral("A;D;C;"));

    // The port leaves DEVICES with its last channel, not before.
    for (const int r : {0, 1, 2}) {
        QCOMPARE(ChannelBench::value(conf, DevicesKey), bench.node() + ";");
        bench.controller->showChannelSettings({0, r});
        bench.pressRemove();
    }
    QCOMPARE(ChannelBench::value(conf, DevicesKey), QString());
    QVERIFY(bench.registry->devices().isEmpty());
    QCOMPARE(ChannelBench::value(conf, bench.node()), QString());
    QCOMPARE(bench.thread(0).runningChannels.load(), 0);
    QVERIFY(bench.views.rows.isEmpty());
}

void TestChannelRemove::removalAnsweredNo()
{
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), qPrintable(bench.peer->errorText()));
    bench.fillChannel("A");
    bench.pressStart();
    const QByteArray confBefore = ChannelBench::contents(KestrovaPaths::confFile());
    bench.seam.answer = false;
    bench.controller->showChannelSettings({0, 0});
    bench.pressRemove();

    QCOMPARE(bench.seam.questions.size(), 1);
    QCOMPARE(bench.registry->channelNames(0).list(), QStringList{"A"});
    QVERIFY(bench.slot({0, 0}).active.load());
    QVERIFY(bench.views.graphWindow({0, 0}));
    QCOMPARE(ChannelBench::contents(KestrovaPaths::confFile()), confBefore);
    QVERIFY(bench.dialog->isVisible());
}

// The slave is gone, so the port cannot open again after the removal: the dialog
// must close all the same, or its Start would bring the removed channel back.
void TestChannelRemove::removalClosesTheDialogWhenThePortStaysShut()
{
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), qPrintable(bench.peer->errorText()));
    bench.fillChannel("A");
    bench.pressStart();
    bench.fillChannel("B");
    bench.pressStart();
    bench.peer->stop();
    bench.controller->showChannelSettings({0, 1});
    QVERIFY(bench.dialog->isVisible());
    bench.pressRemove();

    QVERIFY(!bench.dialog->isVisible());
    QCOMPARE(bench.registry->channelNames(0).list(), (QStringList{"A", ""}));
    QCOMPARE(bench.views.rows, QStringList{"A"});
}

QTEST_MAIN(TestChannelRemove)
#include "tst_channelremove.moc"
