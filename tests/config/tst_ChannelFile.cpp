#include "ChannelFile.h"
#include "FlowChannelFields.h"
#include "TValueFile.h"
#include "TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The channel with its log folder, colour, format, title and change filter set as well.
ChannelFileFields FlowChannel()
{
    ChannelFileFields f = FlowChannelFields();
    f.ReadInterval = QStringLiteral("0,070");
    f.Directory = QStringLiteral("/data/Flow");
    f.PointColor = 0x00FF8000;
    f.FormatFloat = 1;
    f.TitleName = QStringLiteral("l/min");
    f.LogOnlyChanges = true;
    return f;
}

QStringList Names(const QStringList &lines)
{
    QStringList names;
    for (const QString &line : lines)
        names << line.section(QLatin1Char('='), 0, 0);
    return names;
}

const QStringList TableOrder{"ChannelName", "GroupName", "ReadInterval", "ResponseTime", "TimeOut", "CommType",
                             "ComPort", "SlaveId", "Function", "Offset", "IOType", "Directory", "PointColor",
                             "BackgroundColor", "GridColor", "AxisColor", "FormatFloat", "NewFileInterval",
                             "NewFolderInterval", "TitleName", "LogOnlyChanges"};

} // namespace

class tst_ChannelFile : public QObject {
    Q_OBJECT

private slots:
    void init();

    void newFileHasTheKeysInTableOrder();
    void laterSaveWithEmptyTitleRemovesOnlyThatLine();
    void saveCreatesOnlyTheChannelsFolder();
    void unselectedListsAreStoredAsMinusOne();
    void loadRoundTrip();
    void loadDefaults();
    void loadModbusTcpComPortSpelling();
    void loadReportsBadColour_data();
    void loadReportsBadColour();
    void loadMissingFile();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
};

void tst_ChannelFile::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    path = dir->filePath(QStringLiteral("Channels/Flow.chn"));
}

void tst_ChannelFile::newFileHasTheKeysInTableOrder()
{
    QVERIFY(SaveChannelFile(path, FlowChannel()));
    TValueFile file;
    QVERIFY(file.Load(path));
    QCOMPARE(Names(file.Lines()), TableOrder);
    QCOMPARE(file.Value(QStringLiteral("ReadInterval")), QStringLiteral("0,070"));
    QCOMPARE(file.Value(QStringLiteral("PointColor")), QStringLiteral("0x00FF8000"));
    QCOMPARE(file.Value(QStringLiteral("BackgroundColor")), QStringLiteral("clBlack"));
    QCOMPARE(file.Value(QStringLiteral("GridColor")), QStringLiteral("clGreen"));
    QCOMPARE(file.Value(QStringLiteral("AxisColor")), QStringLiteral("clYellow"));
    QCOMPARE(file.Value(QStringLiteral("LogOnlyChanges")), QStringLiteral("1"));
    QVERIFY(ReadBytes(path).endsWith("LogOnlyChanges=1\r\n"));
}

void tst_ChannelFile::laterSaveWithEmptyTitleRemovesOnlyThatLine()
{
    QVERIFY(SaveChannelFile(path, FlowChannel()));
    QVERIFY(TValueFile::WriteKey(path, ChannelSeriesKey, QStringLiteral("Level;")));
    QVERIFY(TValueFile::WriteKey(path, QStringLiteral("LeftMin"), QStringLiteral("0")));

    ChannelFileFields changed = FlowChannel();
    changed.TitleName.clear();
    changed.GroupName = QStringLiteral("Hall 2");
    QVERIFY(SaveChannelFile(path, changed));

    TValueFile file;
    QVERIFY(file.Load(path));
    QStringList expected = TableOrder;
    expected.removeOne(QStringLiteral("TitleName"));
    expected << ChannelSeriesKey << QStringLiteral("LeftMin");
    QCOMPARE(Names(file.Lines()), expected);
    QCOMPARE(file.Value(QStringLiteral("GroupName")), QStringLiteral("Hall 2"));
    QCOMPARE(file.Value(ChannelSeriesKey), QStringLiteral("Level;"));
}

void tst_ChannelFile::saveCreatesOnlyTheChannelsFolder()
{
    QVERIFY(!SaveChannelFile(dir->filePath(QStringLiteral("Base/Channels/Flow.chn")), FlowChannel()));
    QVERIFY(!QDir(dir->filePath(QStringLiteral("Base"))).exists());
    QVERIFY(SaveChannelFile(path, FlowChannel()));
    QVERIFY(QFile::exists(path));
}

void tst_ChannelFile::unselectedListsAreStoredAsMinusOne()
{
    ChannelFileFields f = FlowChannel();
    f.Function = -1;
    f.IOType = -1;
    f.FormatFloat = -1;
    QVERIFY(SaveChannelFile(path, f));
    TValueFile file;
    QVERIFY(file.Load(path));
    QCOMPARE(file.Value(QStringLiteral("Function")), QStringLiteral("-1"));
    QCOMPARE(file.Value(QStringLiteral("IOType")), QStringLiteral("-1"));
    QCOMPARE(file.Value(QStringLiteral("FormatFloat")), QStringLiteral("-1"));
}

void tst_ChannelFile::loadRoundTrip()
{
    ChannelFileFields f = FlowChannel();
    f.CommType = 1;
    f.ComPort = QStringLiteral("192.168.001.010:0502");
    f.IOType = 4;
    QVERIFY(SaveChannelFile(path, f));
    const ChannelFileLoad loaded = LoadChannelFile(path);
    QVERIFY(loaded.Loaded);
    QCOMPARE(loaded.Error, QString());
    QCOMPARE(loaded.Fields, f);
}

void tst_ChannelFile::loadDefaults()
{
    WriteBytes(dir->filePath(QStringLiteral("bare.chn")),
               "ChannelName=Bare\r\nCommType=x\r\nFunction=\r\nNewFileInterval=soon\r\nLogOnlyChanges=7\r\n"
               "PointColor=clRed\r\nBackgroundColor=clBlack\r\nGridColor=clGreen\r\nAxisColor=clYellow\r\n");
    const ChannelFileLoad loaded = LoadChannelFile(dir->filePath(QStringLiteral("bare.chn")));
    QVERIFY(loaded.Loaded);
    QCOMPARE(loaded.Error, QString());
    const ChannelFileFields &f = loaded.Fields;
    QCOMPARE(f.ChannelName, QStringLiteral("Bare"));
    QCOMPARE(f.GroupName, QString());
    QCOMPARE(f.ReadInterval, QString());
    QCOMPARE(f.CommType, 0);
    QCOMPARE(f.Function, 0);
    QCOMPARE(f.IOType, 0);
    QCOMPARE(f.FormatFloat, 0);
    QCOMPARE(f.NewFileInterval, QStringLiteral("60"));
    QCOMPARE(f.NewFolderInterval, QStringLiteral("24"));
    QCOMPARE(f.TitleName, QString());
    QVERIFY(f.LogOnlyChanges);
}

void tst_ChannelFile::loadModbusTcpComPortSpelling()
{
    const QString file = dir->filePath(QStringLiteral("tcp.chn"));
    WriteBytes(file, "CommType=2\r\nComPort=10.0.0.5:502\r\nPointColor=clRed\r\nBackgroundColor=clBlack\r\n"
                     "GridColor=clGreen\r\nAxisColor=clYellow\r\n");
    const ChannelFileLoad loaded = LoadChannelFile(file);
    QCOMPARE(loaded.Fields.CommType, 2);
    QCOMPARE(loaded.Fields.ComPort, QStringLiteral("10.0.0.5:502"));
}

void tst_ChannelFile::loadReportsBadColour_data()
{
    QTest::addColumn<QByteArray>("colours");
    QTest::addColumn<QString>("key");
    QTest::newRow("missing point colour")
        << QByteArray("BackgroundColor=clBlack\r\nGridColor=clGreen\r\nAxisColor=clYellow\r\n") << "PointColor";
    QTest::newRow("malformed grid colour")
        << QByteArray("PointColor=clRed\r\nBackgroundColor=clBlack\r\nGridColor=greenish\r\nAxisColor=clYellow\r\n")
        << "GridColor";
}

void tst_ChannelFile::loadReportsBadColour()
{
    QFETCH(QByteArray, colours);
    QFETCH(QString, key);
    const QString file = dir->filePath(QStringLiteral("bad.chn"));
    WriteBytes(file, "ChannelName=Bad\r\n" + colours + "TitleName=kPa\r\n");
    const ChannelFileLoad loaded = LoadChannelFile(file);
    QVERIFY(loaded.Loaded);
    QVERIFY2(loaded.Error.contains(key), qPrintable(loaded.Error));
    // The rest of the file still reaches the dialog.
    QCOMPARE(loaded.Fields.ChannelName, QStringLiteral("Bad"));
    QCOMPARE(loaded.Fields.TitleName, QStringLiteral("kPa"));
    QCOMPARE(loaded.Fields.AxisColor, 0x00FFFFu);
}

void tst_ChannelFile::loadMissingFile()
{
    const ChannelFileLoad loaded = LoadChannelFile(dir->filePath(QStringLiteral("none.chn")));
    QVERIFY(!loaded.Loaded);
    QVERIFY(!loaded.Error.isEmpty());
}

QTEST_GUILESS_MAIN(tst_ChannelFile)
#include "tst_ChannelFile.moc"
