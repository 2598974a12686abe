#include "TChannelBench.h"

#include "ConfIni.h"
#include "KestrovaPaths.h"
#include "TAddNewDeviceForm.h"
#include "TChannelController.h"
#include "TChartModel.h"
#include "TChartSeries.h"
#include "TGraphForm.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"
#include "TestPeers.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QTreeWidgetItem>

namespace {

QStringList ChartListNames(const TAddNewDeviceForm &dialog)
{
    QStringList names;
    for (const QTreeWidgetItem *item : dialog.ChartListItems())
        names << item->text(0);
    return names;
}

// Opens the channel's settings, stops it, sets the Chart page ticks and starts it again.
void RestartWithTicks(TChannelBench &bench, int r, const QStringList &ticked)
{
    bench.Dialog->ShowChannelSettings(bench.Slot(0, r));
    bench.Dialog->StopLogging_Action->trigger();
    for (QTreeWidgetItem *item : bench.Dialog->ChartListItems()) {
        if (item->text(0) != bench.Slot(0, r).ChannelName)
            item->setCheckState(0, ticked.contains(item->text(0)) ? Qt::Checked : Qt::Unchecked);
    }
    bench.Dialog->StartLogging_Action->trigger();
}

bool WaitForSeries(const TChannelBench &bench, int r, const QString &title)
{
    const QDeadlineTimer deadline(10000);
    const auto found = [&] {
        const TGraphForm *window = bench.Views.GraphWindow(0, r);
        const TChartSeries *series = window ? window->ChartModel()->FindSeriesByTitle(title) : nullptr;
        return series && series->Count() > 0;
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
};

void TestChannelRemove::drawnInOtherWindows()
{
    TChannelBench bench;
    QVERIFY2(bench.PeerReady(), qPrintable(bench.Peer->errorText()));
    for (const char *name : {"A", "B"}) {
        bench.FillChannel(name);
        bench.PressStart();
    }
    QCOMPARE(ChartListNames(*bench.Dialog), (QStringList{"A", "B"}));

    // B ticked on A's Chart page: B is drawn in A's window and B's file says so.
    RestartWithTicks(bench, 0, {"B"});
    QVERIFY(bench.Seam.Messages.isEmpty());
    QCOMPARE(TChannelBench::Value(bench.ChannelFile("B"), ChannelSeriesKey), QStringLiteral("A;"));
    QCOMPARE(TChannelBench::Value(bench.ChannelFile("A"), ChannelSeriesKey), QString());
    QCOMPARE(bench.Slot(0, 1).chartBindings(), (TSeriesInfoList{{"B", 0, 1}, {"B", 0, 0}}));
    QVERIFY(WaitForSeries(bench, 0, "B"));

    // The Chart page of A shows the tick again.
    bench.Dialog->ShowChannelSettings(bench.Slot(0, 0));
    const QList<QTreeWidgetItem *> items = bench.Dialog->ChartListItems();
    QCOMPARE(items.at(0)->checkState(0), Qt::Checked);
    QCOMPARE(items.at(1)->checkState(0), Qt::Checked);

    // Unticked: the curve, the binding and the file entry go.
    RestartWithTicks(bench, 0, {});
    QCOMPARE(TChannelBench::Value(bench.ChannelFile("B"), ChannelSeriesKey), QString());
    QCOMPARE(bench.Slot(0, 1).chartBindings(), (TSeriesInfoList{{"B", 0, 1}}));
    QVERIFY(!bench.Views.GraphWindow(0, 0)->ChartModel()->FindSeriesByTitle("B"));
}

void TestChannelRemove::removeMiddleOfThree()
{
    TChannelBench bench;
    QVERIFY2(bench.PeerReady(), qPrintable(bench.Peer->errorText()));
    for (const char *name : {"A", "B", "C"}) {
        bench.FillChannel(name);
        bench.PressStart();
    }
    RestartWithTicks(bench, 1, {"A", "C"}); // A and C drawn in B's window
    RestartWithTicks(bench, 0, {"B"});      // B drawn in A's window
    QCOMPARE(TChannelBench::Value(bench.ChannelFile("A"), ChannelSeriesKey), QStringLiteral("B;"));
    QCOMPARE(TChannelBench::Value(bench.ChannelFile("B"), ChannelSeriesKey), QStringLiteral("A;"));
    QVERIFY(WaitForSeries(bench, 0, "B"));
    QVERIFY(bench.Seam.Messages.isEmpty());
    const QString conf = KestrovaPaths::ConfFile();
    QCOMPARE(TChannelBench::Value(conf, bench.Node()), QStringLiteral("A;B;C;"));

    bench.Dialog->ShowChannelSettings(bench.Slot(0, 1));
    bench.PressRemove();

    QCOMPARE(bench.Seam.Questions.size(), 1);
    QCOMPARE(bench.Seam.Questions.first(),
             qMakePair(QStringLiteral("Warning"),
                       QStringLiteral("Are you sure that you want to remove the following channel: B ?")));
    QCOMPARE(bench.Registry->ChannelNames[0].list(), (QStringList{"A", "", "C"}));
    QVERIFY(bench.Slot(0, 1).ChannelName.isEmpty());
    QVERIFY(bench.Slot(0, 1).chartBindings().isEmpty());
    QCOMPARE(TChannelBench::Value(conf, bench.Node()), QStringLiteral("A;C;"));
    QCOMPARE(TChannelBench::Value(conf, DevicesKey), bench.Node() + ";");
    QCOMPARE(bench.Thread(0).RunningChannels.load(), 2);
    QVERIFY(bench.Thread(0).IsPortOpen());
    QVERIFY(!bench.Dialog->isVisible());

    // Gone from every view and from the other channels.
    QVERIFY(!bench.Views.GraphWindow(0, 1));
    QVERIFY(!bench.Views.GraphWindow(0, 0)->ChartModel()->FindSeriesByTitle("B"));
    QCOMPARE(bench.Views.Rows, (QStringList{"A", "C"}));
    QCOMPARE(bench.Views.Nodes.size(), 2);
    QCOMPARE(ChartListNames(*bench.Dialog), (QStringList{"A", "C"}));
    QCOMPARE(TChannelBench::Value(bench.ChannelFile("A"), ChannelSeriesKey), QString());
    QCOMPARE(TChannelBench::Value(bench.ChannelFile("C"), ChannelSeriesKey), QString());
    QCOMPARE(bench.Slot(0, 0).chartBindings(), (TSeriesInfoList{{"A", 0, 0}}));
    QCOMPARE(bench.Slot(0, 2).chartBindings(), (TSeriesInfoList{{"C", 0, 2}}));

    // B's own file stays, without its Series key.
    const QStringList keys = TChannelBench::Keys(bench.ChannelFile("B"));
    QCOMPARE(keys.size(), 25);
    QVERIFY(!keys.contains(ChannelSeriesKey));

    // The next channel on the port takes the freed slot.
    bench.FillChannel("D");
    bench.PressStart();
    QCOMPARE(bench.Registry->ChannelNames[0].list(), (QStringList{"A", "D", "C"}));
    QVERIFY(bench.Views.GraphWindow(0, 1));
    QCOMPARE(TChannelBench::Value(conf, bench.Node()), QStringLiteral("A;D;C;"));

    // The port leaves DEVICES with its last channel, not before.
    for (const int r : {0, 1, 2}) {
        QCOMPARE(TChannelBench::Value(conf, DevicesKey), bench.Node() + ";");
        bench.Dialog->ShowChannelSettings(bench.Slot(0, r));
        bench.PressRemove();
    }
    QCOMPARE(TChannelBench::Value(conf, DevicesKey), QString());
    QVERIFY(bench.Registry->DeviceList.isEmpty());
    QCOMPARE(TChannelBench::Value(conf, bench.Node()), QString());
    QCOMPARE(bench.Thread(0).RunningChannels.load(), 0);
    QVERIFY(bench.Views.Rows.isEmpty());
}

void TestChannelRemove::removalAnsweredNo()
{
    TChannelBench bench;
    QVERIFY2(bench.PeerReady(), qPrintable(bench.Peer->errorText()));
    bench.FillChannel("A");
    bench.PressStart();
    const QByteArray confBefore = TChannelBench::Contents(KestrovaPaths::ConfFile());
    bench.Seam.Answer = false;
    bench.Dialog->ShowChannelSettings(bench.Slot(0, 0));
    bench.PressRemove();

    QCOMPARE(bench.Seam.Questions.size(), 1);
    QCOMPARE(bench.Registry->ChannelNames[0].list(), QStringList{"A"});
    QVERIFY(bench.Slot(0, 0).Active.load());
    QVERIFY(bench.Views.GraphWindow(0, 0));
    QCOMPARE(TChannelBench::Contents(KestrovaPaths::ConfFile()), confBefore);
    QVERIFY(bench.Dialog->isVisible());
}

QTEST_MAIN(TestChannelRemove)
#include "tst_channelremove.moc"
