#include "ChannelFile.h"
#include "ConfIni.h"
#include "DataLog.h"
#include "KestrovaPaths.h"
#include "StartupOptions.h"
#include "TChannelBench.h"
#include "TChannelController.h"
#include "TChartModel.h"
#include "TChartSeries.h"
#include "TGraphForm.h"
#include "TPortRegistry.h"
#include "TSeriThread.h"
#include "TStartupLoader.h"
#include "TValueFile.h"
#include "TestPeers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString kDay = QStringLiteral("44211.5");

// Records what the loader does with its splash window.
class TRecordingSplash final : public TStartupSplash {
public:
    explicit TRecordingSplash(QStringList &log) : log(log) { log << "create"; }
    void ShowNow() override { log << "show"; }
    void SetChannelsProgress(int value, int maximum) override { log << QStringLiteral("ports %1/%2").arg(value).arg(maximum); }
    void SetChannelDataProgress(int value, int maximum) override
    {
        log << QStringLiteral("channels %1/%2").arg(value).arg(maximum);
    }
    void HideAndClose() override { log << "close"; }

private:
    QStringList &log;
};

void SetOption(const QString &name, bool on)
{
    TOptionsKey key;
    key.SetFlag(name, on);
    key.Close();
}

} // namespace

class TstStartupLoader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void nothingStoredLoadsNothing_data();
    void nothingStoredLoadsNothing();
    void serialPortsWithAndWithoutChannels();
    void splashFollowsTheLoading();
    void missingChannelFileLeavesItsPortList_data();
    void missingChannelFileLeavesItsPortList();
    void resumesLastFolderAfterItsFiles();
    void graphStartupKeepsOnlyTheOwnCurveEmpty();
    void bindingsAcrossWindowsSurviveRestart();
    void malformedSettingsReportedOnceAndTheRestLoaded();

private:
    // A Modbus TCP channel on the bench's peer, logging below the bench's log folder.
    static ChannelFileFields Fields(const TChannelBench &bench, const QString &name, const QString &port = QString(),
                                    int commType = 2);
    static void WriteChannel(const ChannelFileFields &fields, const QString &series = QString());
    // A data log file with count lines whose values are first, first + 1, ...
    static void WriteDataLog(const QString &directory, const QString &name, int folder, int file, int first, int count);
    static void WriteConf(const QStringList &lines);
    static int ActiveSlots(const TSeriThread &thread);
    static std::unique_ptr<TStartupLoader> Loader(TChannelBench &bench);

    QTemporaryDir settingsHome;
};

void TstStartupLoader::initTestCase()
{
    QVERIFY(settingsHome.isValid());
    qputenv("XDG_CONFIG_HOME", settingsHome.filePath("config").toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsHome.filePath("settings"));
    QVERIFY(QSettings(QStringLiteral("Orvi"), QStringLiteral("Kestrova")).fileName().startsWith(settingsHome.path()));
}

void TstStartupLoader::init()
{
    QSettings settings(QStringLiteral("Orvi"), QStringLiteral("Kestrova"));
    settings.clear();
    settings.sync();
}

void TstStartupLoader::cleanupTestCase()
{
    qunsetenv("XDG_CONFIG_HOME");
}

ChannelFileFields TstStartupLoader::Fields(const TChannelBench &bench, const QString &name, const QString &port,
                                           int commType)
{
    ChannelFileFields fields;
    fields.ChannelName = name;
    fields.GroupName = QStringLiteral("Plant");
    fields.ReadInterval = QStringLiteral("0") + QLocale().decimalPoint() + QStringLiteral("100");
    fields.ResponseTime = QStringLiteral("50");
    fields.TimeOut = QStringLiteral("500");
    fields.CommType = commType;
    fields.ComPort = port.isEmpty() ? bench.Node() : port;
    fields.SlaveId = QStringLiteral("1");
    fields.Function = 1;
    fields.Offset = QStringLiteral("0");
    fields.Directory = bench.LogDir();
    fields.PointColor = 0x00FF00;
    fields.FormatFloat = 1;
    fields.NewFileInterval = QStringLiteral("60");
    fields.NewFolderInterval = QStringLiteral("24");
    fields.TitleName = QStringLiteral("Level");
    return fields;
}

void TstStartupLoader::WriteChannel(const ChannelFileFields &fields, const QString &series)
{
    const QString path = *KestrovaPaths::ChannelFilePath(fields.ChannelName);
    QVERIFY(SaveChannelFile(path, fields));
    if (!series.isEmpty())
        QVERIFY(TValueFile::WriteKey(path, ChannelSeriesKey, series));
}

void TstStartupLoader::WriteDataLog(const QString &directory, const QString &name, int folder, int file, int first,
                                    int count)
{
    QVERIFY(QDir().mkpath(DataLogFolderPath(directory, name, folder)));
    QFile log(DataLogFilePath(directory, name, folder, file));
    QVERIFY(log.open(QIODevice::WriteOnly));
    QByteArray text = name.toLocal8Bit() + "\r\nLevel\r\n1\r\n";
    const QString point = SystemDecimalPoint();
    for (int i = 0; i < count; ++i) {
        const int value = first + i;
        const double time = kDay.toDouble() + value / 86400.0;
        text += (QString::number(value) + ';' + FormatLogTime(time, point) + ';' + QString::number(value) + point + '5' +
                 "\r\n").toLocal8Bit();
    }
    log.write(text);
}

void TstStartupLoader::WriteConf(const QStringList &lines)
{
    QFile conf(KestrovaPaths::ConfFile());
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLocal8Bit());
}

int TstStartupLoader::ActiveSlots(const TSeriThread &thread)
{
    int active = 0;
    for (const TChannelSlot &slot : thread.Slots)
        active += slot.Active.load() ? 1 : 0;
    return active;
}

std::unique_ptr<TStartupLoader> TstStartupLoader::Loader(TChannelBench &bench)
{
    return std::make_unique<TStartupLoader>(*bench.Registry, *bench.Controller, bench.Views);
}

void TstStartupLoader::nothingStoredLoadsNothing_data()
{
    QTest::addColumn<QStringList>("conf"); // empty: no conf.ini at all
    QTest::newRow("no conf.ini") << QStringList{};
    QTest::newRow("no DEVICES key") << QStringList{"COM3=T1;"};
    QTest::newRow("empty DEVICES") << QStringList{"DEVICES=", "COM3=T1;"};
}

void TstStartupLoader::nothingStoredLoadsNothing()
{
    QFETCH(QStringList, conf);
    TChannelBench bench;
    if (!conf.isEmpty())
        WriteConf(conf);
    SetOption(OptionValue::ShowSplash, true);
    QStringList splashLog;
    auto loader = Loader(bench);
    loader->SetSplashFactory([&] { return std::make_unique<TRecordingSplash>(splashLog); });

    loader->FormCreate();

    QVERIFY(bench.Registry->StartupLoaded);
    QVERIFY(bench.Registry->PortList.isEmpty());
    QVERIFY(splashLog.isEmpty());
    QVERIFY(bench.Seam.Messages.isEmpty());
}

void TstStartupLoader::serialPortsWithAndWithoutChannels()
{
    TPtyPair first;
    TPtyPair second;
    QVERIFY2(first.isReady(), qPrintable(first.errorText()));
    QVERIFY2(second.isReady(), qPrintable(second.errorText()));
    TChannelBench bench;
    const QString portA = first.endA();
    const QString portB = second.endA();
    WriteChannel(Fields(bench, "T1", portA, 0));
    WriteChannel(Fields(bench, "T2", portA, 0));
    WriteConf({"DEVICES=" + portA + ";" + portB + ";", "Set" + portA + "=0;19200;8;0;0;1;", portA + "=T1;T2;"});
    SetOption(OptionValue::HideIconTray, true);
    int trayShown = 0;
    auto loader = Loader(bench);
    loader->SetTrayIconShower([&] { ++trayShown; });

    loader->FormCreate();

    QCOMPARE(bench.Registry->PortList, (QStringList{portA, portB}));
    QCOMPARE(bench.Registry->ChannelNames[0].list(), (QStringList{"T1", "T2"}));
    QVERIFY(bench.Registry->ChannelNames[1].isEmpty());
    TSeriThread &a = bench.Thread(0);
    QCOMPARE(a.BaudRate(), 19200u);
    QCOMPARE(a.StopBits(), uint8_t(0));
    QCOMPARE(a.Protocol.load(), 1);
    // Without a "Set" entry the worker keeps its defaults.
    QCOMPARE(bench.Thread(1).BaudRate(), 9600u);
    QVERIFY(a.IsPortOpen());
    QVERIFY(bench.Thread(1).IsPortOpen());
    QCOMPARE(ActiveSlots(a), 2);
    QCOMPARE(a.RunningChannels.load(), 2);
    QCOMPARE(ActiveSlots(bench.Thread(1)), 0);
    QCOMPARE(bench.Slot(0, 1).FolderNumber, 1);
    QCOMPARE(bench.Slot(0, 1).FileNumber, 1);
    QCOMPARE(a.LineNumber[1], 0);
    QVERIFY(bench.Views.GraphWindow(0, 0));
    QVERIFY(bench.Views.GraphWindow(0, 1));
    QVERIFY(bench.Views.TreeExpanded);
    QCOMPARE(trayShown, 1);
    QVERIFY(bench.Registry->StartupLoaded);
    QVERIFY(bench.Seam.Messages.isEmpty());
}

void TstStartupLoader::splashFollowsTheLoading()
{
    TChannelBench bench;
    QVERIFY2(bench.PeerReady(), "no Modbus TCP peer");
    WriteChannel(Fields(bench, "T1"));
    WriteChannel(Fields(bench, "T2"));
    WriteConf({"DEVICES=" + bench.Node() + ";COM77;", "Set" + bench.Node() + "=2;0;", bench.Node() + "=T1;T2;"});
    SetOption(OptionValue::ShowSplash, true);
    QStringList splashLog;
    auto loader = Loader(bench);
    loader->SetSplashFactory([&] { return std::make_unique<TRecordingSplash>(splashLog); });

    loader->FormCreate();

    QCOMPARE(splashLog, (QStringList{"create", "show", "ports 0/3", "ports 0/3", "channels 0/4", "channels 1/4",
                                     "channels 2/4", "channels 3/4", "channels 4/4", "close"}));
    QVERIFY(bench.Thread(0).IsPortOpen());
    QCOMPARE(bench.Thread(0).CommType.load(), 2);

    // Without the option the splash is made and driven, but never shown.
    SetOption(OptionValue::ShowSplash, false);
    TChannelBench again;
    WriteConf({"DEVICES=COM77;"});
    splashLog.clear();
    auto quiet = Loader(again);
    quiet->SetSplashFactory([&] { return std::make_unique<TRecordingSplash>(splashLog); });
    quiet->FormCreate();
    QVERIFY(!splashLog.contains("show"));
    QCOMPARE(splashLog.last(), QStringLiteral("close"));
}

void TstStartupLoader::missingChannelFileLeavesItsPortList_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("withFiles");
    QTest::addColumn<QString>("expected"); // the port's list afterwards; empty: key removed
    QTest::addColumn<QStringList>("loaded");
    QTest::newRow("middle one missing") << "T1;T2;T3;" << QStringList{"T1", "T3"} << "T1;T3;" << QStringList{"T1", "T3"};
    // Only the whole item goes: XT1 contains the text "T1;".
    QTest::newRow("name inside another") << "XT1;T1;" << QStringList{"XT1"} << "XT1;" << QStringList{"XT1"};
    QTest::newRow("the only one missing") << "T1;" << QStringList{} << "" << QStringList{};
}

void TstStartupLoader::missingChannelFileLeavesItsPortList()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, withFiles);
    QFETCH(QString, expected);
    QFETCH(QStringList, loaded);
    TChannelBench bench;
    QVERIFY2(bench.PeerReady(), "no Modbus TCP peer");
    for (const QString &name : withFiles)
        WriteChannel(Fields(bench, name));
    WriteConf({"DEVICES=" + bench.Node() + ";", "Set" + bench.Node() + "=2;0;", bench.Node() + "=" + stored});

    Loader(bench)->FormCreate();

    const QString conf = KestrovaPaths::ConfFile();
    QCOMPARE(TValueFile::ReadKey(conf, bench.Node()), expected);
    QCOMPARE(TChannelBench::Keys(conf).contains(bench.Node()), !expected.isEmpty());
    QCOMPARE(bench.Registry->ChannelNames[0].list(), loaded);
    QCOMPARE(bench.Views.WindowsCreated, int(loaded.size()));
    QVERIFY(bench.Seam.Messages.isEmpty());
}

void TstStartupLoader::resumesLastFolderAfterItsFiles()
{
    TChannelBench bench;
    QVERIFY2(bench.PeerReady(), "no Modbus TCP peer");
    const QString dir = bench.LogDir();
    WriteChannel(Fields(bench, "Flow"));
    WriteDataLog(dir, "Flow", 1, 1, 100, 5); // an older folder stays out of the curve
    WriteDataLog(dir, "Flow", 2, 1, 0, 2);
    WriteDataLog(dir, "Flow", 2, 2, 2, 3);
    WriteDataLog(dir, "Flow", 2, 3, 5, 4);
    WriteDataLog(dir, "Flow", 2, 5, 50, 1); // after the gap: not part of the run
    WriteConf({"DEVICES=" + bench.Node() + ";", "Set" + bench.Node() + "=2;0;", bench.Node() + "=Flow;"});
    const double before = LocalNowDays();

    Loader(bench)->FormCreate();

    TChannelSlot &slot = bench.Slot(0, 0);
    QCOMPARE(slot.FolderNumber, 2);
    QCOMPARE(slot.FileNumber, 4);
    QVERIFY(slot.FolderStart >= before);
    TChartSeries *own = bench.Views.GraphWindow(0, 0)->ChartModel()->FindSeriesByTitle("Flow");
    QVERIFY(own);
    QCOMPARE(own->Count(), 9);
    const QString point = SystemDecimalPoint();
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(own->Point(i).Y, i + 0.5);
        QCOMPARE(own->Point(i).Label, QStringLiteral("Flow ") + QString::number(i) + point + '5');
    }
    QVERIFY(qAbs(own->Point(8).X - (kDay.toDouble() + 8 / 86400.0)) < 1e-9);
    QCOMPARE(bench.Thread(0).LineNumber[0], 9);
    QCOMPARE(bench.Views.GraphWindow(0, 0)->ChartModel()->SeriesCount(), 1);
    QVERIFY(slot.Active.load());
}

void TstStartupLoader::graphStartupKeepsOnlyTheOwnCurveEmpty()
{
    TChannelBench bench;
    QVERIFY2(bench.PeerReady(), "no Modbus TCP peer");
    const QString dir = bench.LogDir();
    WriteChannel(Fields(bench, "A"), "B;");
    WriteChannel(Fields(bench, "B"));
    WriteDataLog(dir, "A", 1, 1, 0, 3);
    WriteDataLog(dir, "A", 1, 2, 3, 2);
    WriteConf({"DEVICES=" + bench.Node() + ";", "Set" + bench.Node() + "=2;0;", bench.Node() + "=A;B;"});
    SetOption(OptionValue::GraphStartup, true);

    Loader(bench)->FormCreate();

    QCOMPARE(bench.Views.GraphWindow(0, 0)->ChartModel()->FindSeriesByTitle("A")->Count(), 0);
    QCOMPARE(bench.Thread(0).LineNumber[0], 0);
    QCOMPARE(bench.Slot(0, 0).FileNumber, 3);
    const TChartSeries *inB = bench.Views.GraphWindow(0, 1)->ChartModel()->FindSeriesByTitle("A");
    QVERIFY(inB);
    QCOMPARE(inB->Count(), 5); // every file, not only the first
    QCOMPARE(inB->Colour(), 0x00FF00u);
}

void TstStartupLoader::bindingsAcrossWindowsSurviveRestart()
{
    TChannelBench bench;
    QVERIFY2(bench.PeerReady(), "no Modbus TCP peer");
    const QString dir = bench.LogDir();
    // A names a channel that is gone, and B names A twice: neither may add a binding.
    WriteChannel(Fields(bench, "A"), "Gone;B;");
    WriteChannel(Fields(bench, "B"), "A;A;");
    WriteDataLog(dir, "A", 1, 1, 0, 4);
    WriteDataLog(dir, "B", 1, 1, 10, 2);
    WriteConf({"DEVICES=" + bench.Node() + ";", "Set" + bench.Node() + "=2;0;", bench.Node() + "=A;B;"});

    Loader(bench)->FormCreate();

    QCOMPARE(bench.Slot(0, 0).chartBindings(), (TSeriesInfoList{{"A", 0, 0}, {"A", 0, 1}}));
    QCOMPARE(bench.Slot(0, 1).chartBindings(), (TSeriesInfoList{{"B", 0, 1}, {"B", 0, 0}}));
    const TChartModel &windowA = *bench.Views.GraphWindow(0, 0)->ChartModel();
    const TChartModel &windowB = *bench.Views.GraphWindow(0, 1)->ChartModel();
    QCOMPARE(windowA.SeriesCount(), 2);
    QCOMPARE(windowA.FindSeriesByTitle("A")->Count(), 4);
    QCOMPARE(windowA.FindSeriesByTitle("B")->Count(), 2);
    QCOMPARE(windowB.FindSeriesByTitle("A")->Count(), 4);
    QCOMPARE(windowB.FindSeriesByTitle("B")->Count(), 2);

    // The live points then reach both windows.
    QVERIFY(bench.WaitForValue(0, 0));
    const QDeadlineTimer deadline(10000);
    while (windowB.FindSeriesByTitle("A")->Count() == 4 && !deadline.hasExpired())
        QTest::qWait(20);
    QVERIFY(windowB.FindSeriesByTitle("A")->Count() > 4);
}

void TstStartupLoader::malformedSettingsReportedOnceAndTheRestLoaded()
{
    TChannelBench bench;
    QVERIFY2(bench.PeerReady(), "no Modbus TCP peer");
    ChannelFileFields badNumber = Fields(bench, "T3");
    badNumber.ReadInterval = QStringLiteral("fast");
    WriteChannel(Fields(bench, "T1"));
    WriteChannel(Fields(bench, "T2"));
    WriteChannel(badNumber);
    QVERIFY(TValueFile::WriteKey(*KestrovaPaths::ChannelFilePath("T1"), "PointColor", "clNoSuchColour"));
    WriteConf({"DEVICES=" + bench.Node() + ";COM77;", "Set" + bench.Node() + "=2;0;", "SetCOM77=0;19200;eight;0;0;0;",
               bench.Node() + "=T1;T2;T3;"});

    Loader(bench)->FormCreate();

    QCOMPARE(bench.Registry->ChannelNames[0].list(), QStringList{"T2"});
    QCOMPARE(ActiveSlots(bench.Thread(0)), 1);
    QCOMPARE(bench.Thread(0).RunningChannels.load(), 1);
    QVERIFY(bench.Thread(0).IsPortOpen());
    QCOMPARE(bench.Registry->PortList, (QStringList{bench.Node(), "COM77"}));
    QCOMPARE(bench.Thread(1).BaudRate(), 9600u); // nothing of the malformed list was applied
    QCOMPARE(bench.Seam.Messages.size(), 1);
    const auto &[caption, text] = bench.Seam.Messages.first();
    QCOMPARE(caption, QStringLiteral("Warning"));
    QVERIFY2(text.contains("T1") && text.contains("PointColor"), qPrintable(text));
    QVERIFY2(text.contains("T3"), qPrintable(text));
    QVERIFY2(text.contains("COM77"), qPrintable(text));
    QVERIFY2(!text.contains("T2"), qPrintable(text));
    // The stored lists stay as they were: the files are there, only unreadable.
    QCOMPARE(TValueFile::ReadKey(KestrovaPaths::ConfFile(), bench.Node()), QStringLiteral("T1;T2;T3;"));
    QVERIFY(bench.Registry->StartupLoaded);
}

QTEST_MAIN(TstStartupLoader)
#include "tst_startuploader.moc"
