#include "acquisition/polling/PortRegistry.h"
#include "acquisition/polling/PortWorker.h"
#include "channels/ChannelController.h"
#include "channels/StartupLoader.h"
#include "charts/model/ChartModel.h"
#include "charts/model/ChartSeries.h"
#include "charts/windows/GraphWindow.h"
#include "config/ChannelFile.h"
#include "config/ConfIni.h"
#include "config/KestrovaPaths.h"
#include "config/StartupOptions.h"
#include "config/ValueFile.h"
#include "config/datalog/DataLogFormat.h"
#include "config/datalog/DataLogNames.h"
#include "tests/channels/support/ChannelBench.h"
#include "tests/peers/PeerRegisterMap.h"
#include "tests/peers/TestPeers.h"
#include "tests/support/Unprivileged.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString Day = QStringLiteral("44211.5");

// Records what the loader does with its splash window.
class RecordingSplash final : public StartupSplash {
public:
    explicit RecordingSplash(QStringList &log) : log(log) { log << "create"; }
    void showNow() override { log << "show"; }
    void setChannelsProgress(int value, int maximum) override { log << QStringLiteral("ports %1/%2").arg(value).arg(maximum); }
    void setChannelDataProgress(int value, int maximum) override
    {
        log << QStringLiteral("channels %1/%2").arg(value).arg(maximum);
    }
    void hideAndClose() override { log << "close"; }

private:
    QStringList &log;
};

void setOption(const QString &name, bool on)
{
    OptionsKey key;
    key.setFlag(name, on);
    key.close();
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
    void refilledCurveBreaksWhereTheLogWentSilent_data();
    void refilledCurveBreaksWhereTheLogWentSilent();
    void bindingsAcrossWindowsSurviveRestart();
    void malformedSettingsReportedOnceAndTheRestLoaded();
    void storedCombinedReadsApplied_data();
    void storedCombinedReadsApplied();
    void confIniThatIsNoTextFileIsLeftAlone_data();
    void confIniThatIsNoTextFileIsLeftAlone();
    void portWhoseChannelsFailStaysListed();
    void missingDirectoryIsNotInherited();
    void relativeDirectoryLiesBelowTheBaseFolder();
    void windows1252NameFindsItsChannelFile();
    void valuesOutOfRangeAreNotLoaded_data();
    void valuesOutOfRangeAreNotLoaded();

private:
    // A Modbus TCP channel on the bench's peer, logging below the bench's log folder.
    static ChannelFileFields silentFields(const ChannelBench &bench, const QString &name);
    static ChannelFileFields fields(const ChannelBench &bench, const QString &name, const QString &port = QString(),
                                    int commType = 2);
    static void writeChannel(const ChannelFileFields &fields, const QString &series = QString());
    // A data log file with count lines whose values are first, first + 1, ...
    static void writeDataLog(const QString &directory, const QString &name, int folder, int file, int first, int count);
    static void writeConf(const QStringList &lines);
    static int activeSlots(const PortWorker &thread);
    static std::unique_ptr<StartupLoader> makeLoader(ChannelBench &bench);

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

ChannelFileFields TstStartupLoader::silentFields(const ChannelBench &bench, const QString &name)
{
    // The slave refuses the address, so no value is logged while the test looks at
    // the numbering and the curve the loader left.
    ChannelFileFields silent = fields(bench, name);
    silent.offset = QString::number(PeerRegisterMap::TableSize + 400);
    return silent;
}

ChannelFileFields TstStartupLoader::fields(const ChannelBench &bench, const QString &name, const QString &port,
                                           int commType)
{
    ChannelFileFields fields;
    fields.channelName = name;
    fields.groupName = QStringLiteral("Plant");
    fields.readInterval = QStringLiteral("0") + QLocale().decimalPoint() + QStringLiteral("100");
    fields.responseTime = QStringLiteral("50");
    fields.timeOut = QStringLiteral("500");
    fields.commType = commType;
    fields.comPort = port.isEmpty() ? bench.node() : port;
    fields.slaveId = QStringLiteral("1");
    fields.function = 1;
    fields.offset = QStringLiteral("0");
    fields.directory = bench.logDir();
    fields.pointColor = 0x00FF00;
    fields.decimalsIndex = 1;
    fields.newFileInterval = QStringLiteral("60");
    fields.newFolderInterval = QStringLiteral("24");
    fields.titleName = QStringLiteral("Level");
    return fields;
}

void TstStartupLoader::writeChannel(const ChannelFileFields &fields, const QString &series)
{
    const QString path = *KestrovaPaths::channelFilePath(fields.channelName);
    QVERIFY(saveChannelFile(path, fields));
    if (!series.isEmpty())
        QVERIFY(ValueFile::writeKey(path, ChannelSeriesKey, series));
}

void TstStartupLoader::writeDataLog(const QString &directory, const QString &name, int folder, int file, int first,
                                    int count)
{
    QVERIFY(QDir().mkpath(dataLogFolderPath(directory, name, folder)));
    QFile log(dataLogFilePath(directory, name, folder, file));
    QVERIFY(log.open(QIODevice::WriteOnly));
    QByteArray text = name.toLocal8Bit() + "\r\nLevel\r\n1\r\n";
    const QString point = systemDecimalPoint();
    for (int i = 0; i < count; ++i) {
        const int value = first + i;
        const double time = Day.toDouble() + value / 86400.0;
        text += (QString::number(value) + ';' + formatLogTime(time, point) + ';' + QString::number(value) + point + '5' +
                 "\r\n").toLocal8Bit();
    }
    log.write(text);
}

void TstStartupLoader::writeConf(const QStringList &lines)
{
    QFile conf(KestrovaPaths::confFile());
    QVERIFY(conf.open(QIODevice::WriteOnly));
    conf.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLocal8Bit());
}

int TstStartupLoader::activeSlots(const PortWorker &thread)
{
    int active = 0;
    for (int slot = 0; slot < PortWorker::SlotCount; ++slot)
        active += thread.channelSlot(slot).active.load() ? 1 : 0;
    return active;
}

std::unique_ptr<StartupLoader> TstStartupLoader::makeLoader(ChannelBench &bench)
{
    return std::make_unique<StartupLoader>(*bench.registry, *bench.controller, bench.views);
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
    ChannelBench bench;
    if (!conf.isEmpty())
        writeConf(conf);
    setOption(OptionValue::ShowSplash, true);
    QStringList splashLog;
    auto loader = makeLoader(bench);
    loader->setSplashFactory([&] { return std::make_unique<RecordingSplash>(splashLog); });

    loader->loadStoredChannels();

    QVERIFY(bench.registry->isStartupLoaded());
    QVERIFY(bench.registry->ports().isEmpty());
    QVERIFY(splashLog.isEmpty());
    QVERIFY(bench.seam.messages.isEmpty());
}

void TstStartupLoader::serialPortsWithAndWithoutChannels()
{
    PtyPair first;
    PtyPair second;
    QVERIFY2(first.isReady(), qPrintable(first.errorText()));
    QVERIFY2(second.isReady(), qPrintable(second.errorText()));
    ChannelBench bench;
    const QString portA = first.endA();
    const QString portB = second.endA();
    writeChannel(fields(bench, "T1", portA, 0));
    writeChannel(fields(bench, "T2", portA, 0));
    writeConf({"DEVICES=" + portA + ";" + portB + ";", "Set" + portA + "=0;19200;8;0;0;1;", portA + "=T1;T2;"});
    setOption(OptionValue::HideIconTray, true);
    int trayShown = 0;
    auto loader = makeLoader(bench);
    loader->setTrayIconShower([&] { ++trayShown; });

    loader->loadStoredChannels();

    QCOMPARE(bench.registry->ports(), (QStringList{portA, portB}));
    QCOMPARE(bench.registry->channelNames(0).list(), (QStringList{"T1", "T2"}));
    QVERIFY(bench.registry->channelNames(1).isEmpty());
    PortWorker &a = bench.thread(0);
    QCOMPARE(a.baudRate(), 19200u);
    QCOMPARE(a.stopBits(), uint8_t(0));
    QCOMPARE(a.protocol(), SerialProtocol::Ascii);
    // Without a "Set" entry the worker keeps its defaults.
    QCOMPARE(bench.thread(1).baudRate(), 9600u);
    QVERIFY(a.isPortOpen());
    QVERIFY(bench.thread(1).isPortOpen());
    QCOMPARE(activeSlots(a), 2);
    QCOMPARE(a.runningChannels.load(), 2);
    QCOMPARE(activeSlots(bench.thread(1)), 0);
    QCOMPARE(bench.slot({0, 1}).folderNumber, 1);
    QCOMPARE(bench.slot({0, 1}).fileNumber, 1);
    QCOMPARE(a.lineNumberOf(1), 0);
    QVERIFY(bench.views.graphWindow({0, 0}));
    QVERIFY(bench.views.graphWindow({0, 1}));
    QVERIFY(bench.views.treeExpanded);
    QCOMPARE(trayShown, 1);
    QVERIFY(bench.registry->isStartupLoaded());
    QVERIFY(bench.seam.messages.isEmpty());
}

void TstStartupLoader::splashFollowsTheLoading()
{
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), "no Modbus TCP peer");
    writeChannel(fields(bench, "T1"));
    writeChannel(fields(bench, "T2"));
    writeConf({"DEVICES=" + bench.node() + ";COM77;", "Set" + bench.node() + "=2;0;", bench.node() + "=T1;T2;"});
    setOption(OptionValue::ShowSplash, true);
    QStringList splashLog;
    auto loader = makeLoader(bench);
    loader->setSplashFactory([&] { return std::make_unique<RecordingSplash>(splashLog); });

    loader->loadStoredChannels();

    QCOMPARE(splashLog, (QStringList{"create", "show", "ports 0/3", "ports 0/3", "channels 0/4", "channels 1/4",
                                     "channels 2/4", "channels 3/4", "channels 4/4", "close"}));
    QVERIFY(bench.thread(0).isPortOpen());
    QCOMPARE(bench.thread(0).commType(), CommType::ModbusTcp);

    // Without the option the splash is made and driven, but never shown.
    setOption(OptionValue::ShowSplash, false);
    ChannelBench again;
    writeConf({"DEVICES=COM77;"});
    splashLog.clear();
    auto quiet = makeLoader(again);
    quiet->setSplashFactory([&] { return std::make_unique<RecordingSplash>(splashLog); });
    quiet->loadStoredChannels();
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
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), "no Modbus TCP peer");
    for (const QString &name : withFiles)
        writeChannel(fields(bench, name));
    writeConf({"DEVICES=" + bench.node() + ";", "Set" + bench.node() + "=2;0;", bench.node() + "=" + stored});

    makeLoader(bench)->loadStoredChannels();

    const QString conf = KestrovaPaths::confFile();
    QCOMPARE(ValueFile::readKey(conf, bench.node()), expected);
    QCOMPARE(ChannelBench::keys(conf).contains(bench.node()), !expected.isEmpty());
    QCOMPARE(bench.registry->channelNames(0).list(), loaded);
    QCOMPARE(bench.views.windowsCreated, int(loaded.size()));
    QVERIFY(bench.seam.messages.isEmpty());
}

void TstStartupLoader::resumesLastFolderAfterItsFiles()
{
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), "no Modbus TCP peer");
    const QString dir = bench.logDir();
    writeChannel(silentFields(bench, "Flow"));
    writeDataLog(dir, "Flow", 1, 1, 100, 5); // an older folder stays out of the curve
    writeDataLog(dir, "Flow", 2, 1, 0, 2);
    writeDataLog(dir, "Flow", 2, 2, 2, 3);
    writeDataLog(dir, "Flow", 2, 3, 5, 4);
    writeDataLog(dir, "Flow", 2, 5, 50, 1); // after the gap: not part of the run
    writeConf({"DEVICES=" + bench.node() + ";", "Set" + bench.node() + "=2;0;", bench.node() + "=Flow;"});
    const double before = localNowDays();

    makeLoader(bench)->loadStoredChannels();

    ChannelSlot &slot = bench.slot({0, 0});
    QCOMPARE(slot.folderNumber, 2);
    QCOMPARE(slot.fileNumber, 4);
    QVERIFY(slot.folderStart >= before);
    ChartSeries *own = bench.views.graphWindow({0, 0})->chartModel()->findSeriesByTitle("Flow");
    QVERIFY(own);
    QCOMPARE(own->count(), 9);
    const QString point = systemDecimalPoint();
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(own->point(i).y, i + 0.5);
        QCOMPARE(own->label(i), QStringLiteral("Flow ") + QString::number(i) + point + '5');
    }
    QVERIFY(qAbs(own->point(8).x - (Day.toDouble() + 8 / 86400.0)) < 1e-9);
    QCOMPARE(bench.thread(0).lineNumberOf(0), 9);
    QCOMPARE(bench.views.graphWindow({0, 0})->chartModel()->seriesCount(), 1);
    QVERIFY(slot.active.load());
}

void TstStartupLoader::graphStartupKeepsOnlyTheOwnCurveEmpty()
{
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), "no Modbus TCP peer");
    const QString dir = bench.logDir();
    writeChannel(silentFields(bench, "A"), "B;");
    writeChannel(fields(bench, "B"));
    writeDataLog(dir, "A", 1, 1, 0, 3);
    writeDataLog(dir, "A", 1, 2, 3, 2);
    writeConf({"DEVICES=" + bench.node() + ";", "Set" + bench.node() + "=2;0;", bench.node() + "=A;B;"});
    setOption(OptionValue::GraphStartup, true);

    makeLoader(bench)->loadStoredChannels();

    QCOMPARE(bench.views.graphWindow({0, 0})->chartModel()->findSeriesByTitle("A")->count(), 0);
    QCOMPARE(bench.thread(0).lineNumberOf(0), 0);
    QCOMPARE(bench.slot({0, 0}).fileNumber, 3);
    const ChartSeries *inB = bench.views.graphWindow({0, 1})->chartModel()->findSeriesByTitle("A");
    QVERIFY(inB);
    QCOMPARE(inB->count(), 5); // every file, not only the first
    QCOMPARE(inB->colour(), 0x00FF00u);
}

void TstStartupLoader::refilledCurveBreaksWhereTheLogWentSilent_data()
{
    QTest::addColumn<int>("secondFileFrom"); // the first value (and second) of the second file
    QTest::addColumn<bool>("onlyChanges");
    QTest::addColumn<int>("gapAfter"); // -1: none
    // A value a second, and the second file 21 s after the first one's last line.
    QTest::newRow("stopped for 20 s") << 25 << false << 4;
    QTest::newRow("no pause") << 5 << false << -1;
    // There a long step is a value that stayed as it was.
    QTest::newRow("logs only changes") << 25 << true << -1;
}

void TstStartupLoader::refilledCurveBreaksWhereTheLogWentSilent()
{
    QFETCH(int, secondFileFrom);
    QFETCH(bool, onlyChanges);
    QFETCH(int, gapAfter);
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), "no Modbus TCP peer");
    ChannelFileFields flow = silentFields(bench, "Flow");
    flow.logOnlyChanges = onlyChanges;
    writeChannel(flow);
    writeDataLog(bench.logDir(), "Flow", 1, 1, 0, 5);
    writeDataLog(bench.logDir(), "Flow", 1, 2, secondFileFrom, 5);
    writeConf({"DEVICES=" + bench.node() + ";", "Set" + bench.node() + "=2;0;", bench.node() + "=Flow;"});

    makeLoader(bench)->loadStoredChannels();

    const ChartSeries *own = bench.views.graphWindow({0, 0})->chartModel()->findSeriesByTitle("Flow");
    QVERIFY(own);
    QCOMPARE(own->count(), gapAfter < 0 ? 10 : 11);
    for (int i = 0; i < own->count(); ++i) {
        QCOMPARE(own->point(i).isNull, i == gapAfter + 1 && gapAfter >= 0);
        if (own->point(i).isNull) // the line ends at the last value before the silence
            QCOMPARE(own->point(i).x, own->point(i - 1).x);
    }
    QCOMPARE(bench.thread(0).lineNumberOf(0), 10);
}

void TstStartupLoader::bindingsAcrossWindowsSurviveRestart()
{
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), "no Modbus TCP peer");
    const QString dir = bench.logDir();
    // A names a channel that is gone, and B names A twice: neither may add a binding.
    writeChannel(fields(bench, "A"), "Gone;B;");
    writeChannel(fields(bench, "B"), "A;A;");
    writeDataLog(dir, "A", 1, 1, 0, 4);
    writeDataLog(dir, "B", 1, 1, 10, 2);
    writeConf({"DEVICES=" + bench.node() + ";", "Set" + bench.node() + "=2;0;", bench.node() + "=A;B;"});

    makeLoader(bench)->loadStoredChannels();

    QCOMPARE(bench.slot({0, 0}).chartBindings(), (ChartBindingList{{"A", {0, 0}}, {"A", {0, 1}}}));
    QCOMPARE(bench.slot({0, 1}).chartBindings(), (ChartBindingList{{"B", {0, 1}}, {"B", {0, 0}}}));
    const ChartModel &windowA = *bench.views.graphWindow({0, 0})->chartModel();
    const ChartModel &windowB = *bench.views.graphWindow({0, 1})->chartModel();
    QCOMPARE(windowA.seriesCount(), 2);
    QCOMPARE(windowA.findSeriesByTitle("A")->count(), 4);
    QCOMPARE(windowA.findSeriesByTitle("B")->count(), 2);
    QCOMPARE(windowB.findSeriesByTitle("A")->count(), 4);
    QCOMPARE(windowB.findSeriesByTitle("B")->count(), 2);

    // The live points then reach both windows.
    QVERIFY(bench.waitForValue({0, 0}));
    const QDeadlineTimer deadline(10000);
    while (windowB.findSeriesByTitle("A")->count() == 4 && !deadline.hasExpired())
        QTest::qWait(20);
    QVERIFY(windowB.findSeriesByTitle("A")->count() > 4);
}

void TstStartupLoader::malformedSettingsReportedOnceAndTheRestLoaded()
{
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), "no Modbus TCP peer");
    ChannelFileFields badNumber = fields(bench, "T3");
    badNumber.readInterval = QStringLiteral("fast");
    writeChannel(fields(bench, "T1"));
    writeChannel(fields(bench, "T2"));
    writeChannel(badNumber);
    QVERIFY(ValueFile::writeKey(*KestrovaPaths::channelFilePath("T1"), "PointColor", "clNoSuchColour"));
    writeConf({"DEVICES=" + bench.node() + ";COM77;", "Set" + bench.node() + "=2;0;", "SetCOM77=0;19200;eight;0;0;0;",
               bench.node() + "=T1;T2;T3;"});

    makeLoader(bench)->loadStoredChannels();

    QCOMPARE(bench.registry->channelNames(0).list(), QStringList{"T2"});
    QCOMPARE(activeSlots(bench.thread(0)), 1);
    QCOMPARE(bench.thread(0).runningChannels.load(), 1);
    QVERIFY(bench.thread(0).isPortOpen());
    QCOMPARE(bench.registry->ports(), (QStringList{bench.node(), "COM77"}));
    QCOMPARE(bench.thread(1).baudRate(), 9600u); // nothing of the malformed list was applied
    QCOMPARE(bench.seam.messages.size(), 1);
    const auto &[caption, text] = bench.seam.messages.first();
    QCOMPARE(caption, QStringLiteral("Warning"));
    QVERIFY2(text.contains("T1") && text.contains("PointColor"), qPrintable(text));
    QVERIFY2(text.contains("T3"), qPrintable(text));
    QVERIFY2(text.contains("COM77"), qPrintable(text));
    QVERIFY2(!text.contains("T2"), qPrintable(text));
    // The stored lists stay as they were: the files are there, only unreadable.
    QCOMPARE(ValueFile::readKey(KestrovaPaths::confFile(), bench.node()), QStringLiteral("T1;T2;T3;"));
    QVERIFY(bench.registry->isStartupLoaded());
}

void TstStartupLoader::storedCombinedReadsApplied_data()
{
    QTest::addColumn<QStringList>("lines"); // conf.ini lines after DEVICES, "<port>" standing for the port
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("warned");

    QTest::newRow("nothing stored: one request per channel") << QStringList{} << false << 125 << false;
    QTest::newRow("on") << QStringList{"Combine<port>=1"} << true << 125 << false;
    QTest::newRow("on with a limit") << QStringList{"Combine<port>=1", "CombineLimit<port>=20"} << true << 20 << false;
    QTest::newRow("off with a limit") << QStringList{"Combine<port>=0", "CombineLimit<port>=20"} << false << 20 << false;
    QTest::newRow("no on/off word") << QStringList{"Combine<port>=sometimes"} << false << 125 << true;
    QTest::newRow("limit past the protocol's") << QStringList{"Combine<port>=1", "CombineLimit<port>=126"} << true
                                               << 125 << true;
    QTest::newRow("limit no number") << QStringList{"Combine<port>=1", "CombineLimit<port>=many"} << true << 125
                                     << true;
}

void TstStartupLoader::storedCombinedReadsApplied()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, on);
    QFETCH(int, limit);
    QFETCH(bool, warned);

    PtyPair line;
    QVERIFY2(line.isReady(), qPrintable(line.errorText()));
    ChannelBench bench;
    QStringList conf{"DEVICES=" + line.endA() + ";"};
    for (const QString &entry : std::as_const(lines))
        conf << QString(entry).replace(QStringLiteral("<port>"), line.endA());
    writeConf(conf);

    makeLoader(bench)->loadStoredChannels();

    QCOMPARE(bench.thread(0).combining(), on);
    QCOMPARE(bench.thread(0).combineLimit(), limit);
    QCOMPARE(bench.seam.messages.size(), warned ? 1 : 0);
    if (warned)
        QVERIFY2(bench.seam.messages.first().second.contains("Combine"), qPrintable(bench.seam.messages.first().second));
}

void TstStartupLoader::confIniThatIsNoTextFileIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: conf.ini is a folder
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<QString>("reason");
    QTest::newRow("binary") << QByteArray("DEVICES=COM3;\0\0\x01\x02\x03", 18) << false << "is not a text file";
    QTest::newRow("a folder") << QByteArray() << false << "is not a file";
    QTest::newRow("unreadable") << QByteArray("DEVICES=COM3;\r\nCOM3=T1;\r\n") << true
                                << "cannot be read: Permission denied";
}

void TstStartupLoader::confIniThatIsNoTextFileIsLeftAlone()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, unreadable);
    QFETCH(QString, reason);
    if (unreadable)
        KESTROVA_RUN_AS_UNPRIVILEGED_USER();
    ChannelBench bench;
    const QString conf = KestrovaPaths::confFile();
    if (bytes.isEmpty()) {
        QVERIFY(QDir().mkpath(conf));
    } else {
        QFile file(conf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    if (unreadable)
        QVERIFY(QFile::setPermissions(conf, QFileDevice::WriteOwner));

    makeLoader(bench)->loadStoredChannels();

    QVERIFY(bench.registry->isStartupLoaded());
    QVERIFY(bench.registry->ports().isEmpty());
    QCOMPARE(bench.seam.messages.size(), 1);
    const auto &[caption, text] = bench.seam.messages.first();
    QCOMPARE(caption, QStringLiteral("Warning"));
    QVERIFY2(text.contains("conf.ini") && text.contains(reason), qPrintable(text));
    if (bytes.isEmpty()) {
        QVERIFY(QFileInfo(conf).isDir());
    } else {
        if (unreadable) {
            constexpr QFileDevice::Permissions OwnerBits =
                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
            QCOMPARE(QFileInfo(conf).permissions() & OwnerBits, QFileDevice::WriteOwner);
            QVERIFY(QFile::setPermissions(conf, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        QFile file(conf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }
}

void TstStartupLoader::portWhoseChannelsFailStaysListed()
{
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), "no Modbus TCP peer");
    const QString other = QStringLiteral("127.0.0.1:%1").arg(ModbusPeer::freeTcpPort());
    writeChannel(fields(bench, "Good"));
    writeChannel(fields(bench, "Bad"));
    writeChannel(fields(bench, "Lonely", other));
    for (const char *name : {"Bad", "Lonely"})
        QVERIFY(ValueFile::writeKey(*KestrovaPaths::channelFilePath(name), "PointColor", "clOrange"));
    const QByteArray lonelyFile = ChannelBench::contents(*KestrovaPaths::channelFilePath("Lonely"));
    writeConf({"DEVICES=" + bench.node() + ";" + other + ";", "Set" + bench.node() + "=2;0;", "Set" + other + "=2;0;",
               bench.node() + "=Good;Bad;", other + "=Lonely;"});

    makeLoader(bench)->loadStoredChannels();

    QCOMPARE(bench.registry->channelNames(0).list(), QStringList{"Good"});
    QCOMPARE(ValueFile::readKey(KestrovaPaths::confFile(), DevicesKey), bench.node() + ";" + other + ";");
    QCOMPARE(bench.registry->devices(), (QStringList{bench.node(), other}));
    QCOMPARE(ChannelBench::contents(*KestrovaPaths::channelFilePath("Lonely")), lonelyFile);
    QCOMPARE(bench.seam.messages.size(), 1);
    const QString text = bench.seam.messages.first().second;
    QVERIFY2(text.contains("Bad") && text.contains("Lonely"), qPrintable(text));
    QVERIFY2(text.contains("The files were left as they were."), qPrintable(text));

    // A channel started later on the port keeps the failed one in the port's list.
    bench.fillChannel("Fresh");
    bench.pressStart();
    QCOMPARE(ValueFile::readKey(KestrovaPaths::confFile(), bench.node()), QStringLiteral("Good;Fresh;Bad;"));
    QVERIFY(ValueFile::readKey(KestrovaPaths::confFile(), DevicesKey).contains(other));
}

void TstStartupLoader::missingDirectoryIsNotInherited()
{
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), "no Modbus TCP peer");
    writeChannel(fields(bench, "First"));
    writeChannel(fields(bench, "NoFolder"));
    const QString noFolderFile = *KestrovaPaths::channelFilePath("NoFolder");
    QVERIFY(ValueFile::writeKey(noFolderFile, "Directory", QString()));
    const QByteArray stored = ChannelBench::contents(noFolderFile);
    writeConf({"DEVICES=" + bench.node() + ";", "Set" + bench.node() + "=2;0;", bench.node() + "=First;NoFolder;"});

    makeLoader(bench)->loadStoredChannels();

    QCOMPARE(bench.registry->channelNames(0).list(), QStringList{"First"});
    QCOMPARE(bench.seam.messages.size(), 1);
    const QString text = bench.seam.messages.first().second;
    QVERIFY2(text.contains("NoFolder") && text.contains("Directory"), qPrintable(text));
    QCOMPARE(ChannelBench::contents(noFolderFile), stored);
}

void TstStartupLoader::relativeDirectoryLiesBelowTheBaseFolder()
{
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), "no Modbus TCP peer");
    ChannelFileFields relative = fields(bench, "Rel");
    relative.directory = QStringLiteral("logs/rel");
    writeChannel(relative);
    writeConf({"DEVICES=" + bench.node() + ";", "Set" + bench.node() + "=2;0;", bench.node() + "=Rel;"});

    makeLoader(bench)->loadStoredChannels();

    QCOMPARE(bench.registry->channelNames(0).list(), QStringList{"Rel"});
    QCOMPARE(QDir::fromNativeSeparators(bench.slot({0, 0}).directory),
             QDir::cleanPath(QDir::fromNativeSeparators(KestrovaPaths::baseFolder()) + "logs/rel"));
}

void TstStartupLoader::windows1252NameFindsItsChannelFile()
{
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), "no Modbus TCP peer");
    const QString name = QStringLiteral("Caf\u00E9");
    writeChannel(fields(bench, name));
    // conf.ini as an older installation wrote it, in the Windows-1252 code page.
    const QByteArray conf = "DEVICES=" + bench.node().toLatin1() + ";\r\nSet" + bench.node().toLatin1() + "=2;0;\r\n" +
                            bench.node().toLatin1() + "=Caf\xE9;\r\nNote=cr\xE8me br\xFBl\xE9" "e\r\n";
    {
        QFile file(KestrovaPaths::confFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(conf);
    }

    makeLoader(bench)->loadStoredChannels();

    QCOMPARE(bench.registry->channelNames(0).list(), QStringList{name});
    QVERIFY(bench.seam.messages.isEmpty());
    QCOMPARE(ChannelBench::contents(KestrovaPaths::confFile()), conf);
}

void TstStartupLoader::valuesOutOfRangeAreNotLoaded_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("slave id 260") << "SlaveId" << "260";
    QTest::newRow("slave id 0") << "SlaveId" << "0";
    QTest::newRow("slave id 248") << "SlaveId" << "248";
    QTest::newRow("negative offset") << "Offset" << "-2147483648";
    QTest::newRow("offset 65536") << "Offset" << "65536";
    QTest::newRow("function 4") << "Function" << "4";
    QTest::newRow("function -1") << "Function" << "-1";
    QTest::newRow("IO type 14") << "IOType" << "14";
    QTest::newRow("value format 9") << "FormatFloat" << "9";
    QTest::newRow("connection kind 5") << "CommType" << "5";
}

void TstStartupLoader::valuesOutOfRangeAreNotLoaded()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    ChannelBench bench;
    QVERIFY2(bench.peerReady(), "no Modbus TCP peer");
    writeChannel(fields(bench, "Odd"));
    writeChannel(fields(bench, "Fine"));
    const QString oddFile = *KestrovaPaths::channelFilePath("Odd");
    QVERIFY(ValueFile::writeKey(oddFile, key, value));
    const QByteArray stored = ChannelBench::contents(oddFile);
    writeConf({"DEVICES=" + bench.node() + ";", "Set" + bench.node() + "=2;0;", bench.node() + "=Odd;Fine;"});

    makeLoader(bench)->loadStoredChannels();

    QCOMPARE(bench.registry->channelNames(0).list(), QStringList{"Fine"});
    QCOMPARE(bench.slot({0, 0}).slaveId, uint8_t(1));
    QCOMPARE(bench.seam.messages.size(), 1);
    QVERIFY2(bench.seam.messages.first().second.contains("Odd"), qPrintable(bench.seam.messages.first().second));
    QCOMPARE(ChannelBench::contents(oddFile), stored);
}

QTEST_MAIN(TstStartupLoader)
#include "tst_startuploader.moc"
