#include "config/ChannelFile.h"
#include "config/ValueFile.h"
#include "tests/config/support/FlowChannelFields.h"
#include "tests/config/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The channel with its log folder, colour, format, title and change filter set as well.
ChannelFileFields flowChannel()
{
    ChannelFileFields f = flowChannelFields();
    f.readInterval = QStringLiteral("0,070");
    f.directory = QStringLiteral("/data/Flow");
    f.pointColor = 0x00FF8000;
    f.decimalsIndex = 1;
    f.titleName = QStringLiteral("l/min");
    f.logOnlyChanges = true;
    return f;
}

QStringList names(const QStringList &lines)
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
    void byteSwapIsStoredAfterIOTypeOnlyWhenSet();
    void loadDefaults();
    void loadModbusTcpComPortSpelling();
    void loadReportsBadColour_data();
    void loadReportsBadColour();
    void loadMissingFile();
    void scalingKeysFollowTheTable();
    void oldFileReadsWithoutScaling();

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
    QVERIFY(saveChannelFile(path, flowChannel()));
    ValueFile file;
    QVERIFY(file.load(path));
    QCOMPARE(names(file.lines()), TableOrder);
    QCOMPARE(file.value(QStringLiteral("ReadInterval")), QStringLiteral("0,070"));
    QCOMPARE(file.value(QStringLiteral("PointColor")), QStringLiteral("0x00FF8000"));
    QCOMPARE(file.value(QStringLiteral("BackgroundColor")), QStringLiteral("clBlack"));
    QCOMPARE(file.value(QStringLiteral("GridColor")), QStringLiteral("clGreen"));
    QCOMPARE(file.value(QStringLiteral("AxisColor")), QStringLiteral("clYellow"));
    QCOMPARE(file.value(QStringLiteral("LogOnlyChanges")), QStringLiteral("1"));
    QVERIFY(readBytes(path).endsWith("LogOnlyChanges=1\r\n"));
}

void tst_ChannelFile::laterSaveWithEmptyTitleRemovesOnlyThatLine()
{
    QVERIFY(saveChannelFile(path, flowChannel()));
    QVERIFY(ValueFile::writeKey(path, ChannelSeriesKey, QStringLiteral("Level;")));
    QVERIFY(ValueFile::writeKey(path, QStringLiteral("LeftMin"), QStringLiteral("0")));

    ChannelFileFields changed = flowChannel();
    changed.titleName.clear();
    changed.groupName = QStringLiteral("Hall 2");
    QVERIFY(saveChannelFile(path, changed));

    ValueFile file;
    QVERIFY(file.load(path));
    QStringList expected = TableOrder;
    expected.removeOne(QStringLiteral("TitleName"));
    expected << ChannelSeriesKey << QStringLiteral("LeftMin");
    QCOMPARE(names(file.lines()), expected);
    QCOMPARE(file.value(QStringLiteral("GroupName")), QStringLiteral("Hall 2"));
    QCOMPARE(file.value(ChannelSeriesKey), QStringLiteral("Level;"));
}

void tst_ChannelFile::saveCreatesOnlyTheChannelsFolder()
{
    QVERIFY(!saveChannelFile(dir->filePath(QStringLiteral("Base/Channels/Flow.chn")), flowChannel()));
    QVERIFY(!QDir(dir->filePath(QStringLiteral("Base"))).exists());
    QVERIFY(saveChannelFile(path, flowChannel()));
    QVERIFY(QFile::exists(path));
}

void tst_ChannelFile::unselectedListsAreStoredAsMinusOne()
{
    ChannelFileFields f = flowChannel();
    f.function = -1;
    f.ioType = -1;
    f.decimalsIndex = -1;
    QVERIFY(saveChannelFile(path, f));
    ValueFile file;
    QVERIFY(file.load(path));
    QCOMPARE(file.value(QStringLiteral("Function")), QStringLiteral("-1"));
    QCOMPARE(file.value(QStringLiteral("IOType")), QStringLiteral("-1"));
    QCOMPARE(file.value(QStringLiteral("FormatFloat")), QStringLiteral("-1"));
}

void tst_ChannelFile::loadRoundTrip()
{
    ChannelFileFields f = flowChannel();
    f.commType = 1;
    f.comPort = QStringLiteral("192.168.001.010:0502");
    f.ioType = 4;
    QVERIFY(saveChannelFile(path, f));
    const ChannelFileLoad loaded = loadChannelFile(path);
    QVERIFY(loaded.loaded);
    QCOMPARE(loaded.error, QString());
    QCOMPARE(loaded.fields, f);
}

void tst_ChannelFile::byteSwapIsStoredAfterIOTypeOnlyWhenSet()
{
    ChannelFileFields f = flowChannel();
    f.ioType = 13;
    f.function = 3;
    f.byteSwap = true;
    QVERIFY(saveChannelFile(path, f));
    ValueFile file;
    QVERIFY(file.load(path));
    QStringList expected = TableOrder;
    expected.insert(expected.indexOf(QStringLiteral("IOType")) + 1, QStringLiteral("ByteSwap"));
    QCOMPARE(names(file.lines()), expected);
    QCOMPARE(file.value(QStringLiteral("ByteSwap")), QStringLiteral("1"));
    QCOMPARE(loadChannelFile(path).fields, f);

    f.byteSwap = false;
    QVERIFY(saveChannelFile(path, f));
    QVERIFY(file.load(path));
    QCOMPARE(names(file.lines()), TableOrder);
    QCOMPARE(loadChannelFile(path).fields, f);
}

void tst_ChannelFile::loadDefaults()
{
    writeBytes(dir->filePath(QStringLiteral("bare.chn")),
               "ChannelName=Bare\r\nCommType=x\r\nFunction=\r\nNewFileInterval=soon\r\nLogOnlyChanges=7\r\n"
               "PointColor=clRed\r\nBackgroundColor=clBlack\r\nGridColor=clGreen\r\nAxisColor=clYellow\r\n");
    const ChannelFileLoad loaded = loadChannelFile(dir->filePath(QStringLiteral("bare.chn")));
    QVERIFY(loaded.loaded);
    QCOMPARE(loaded.error, QString());
    const ChannelFileFields &f = loaded.fields;
    QCOMPARE(f.channelName, QStringLiteral("Bare"));
    QCOMPARE(f.groupName, QString());
    QCOMPARE(f.readInterval, QString());
    QCOMPARE(f.commType, 0);
    QCOMPARE(f.function, 0);
    QCOMPARE(f.ioType, 0);
    QVERIFY(!f.byteSwap);
    QCOMPARE(f.decimalsIndex, 0);
    QCOMPARE(f.newFileInterval, QStringLiteral("60"));
    QCOMPARE(f.newFolderInterval, QStringLiteral("24"));
    QCOMPARE(f.titleName, QString());
    QVERIFY(f.logOnlyChanges);
}

void tst_ChannelFile::loadModbusTcpComPortSpelling()
{
    const QString file = dir->filePath(QStringLiteral("tcp.chn"));
    writeBytes(file, "CommType=2\r\nComPort=10.0.0.5:502\r\nPointColor=clRed\r\nBackgroundColor=clBlack\r\n"
                     "GridColor=clGreen\r\nAxisColor=clYellow\r\n");
    const ChannelFileLoad loaded = loadChannelFile(file);
    QCOMPARE(loaded.fields.commType, 2);
    QCOMPARE(loaded.fields.comPort, QStringLiteral("10.0.0.5:502"));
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
    writeBytes(file, "ChannelName=Bad\r\n" + colours + "TitleName=kPa\r\n");
    const ChannelFileLoad loaded = loadChannelFile(file);
    QVERIFY(loaded.loaded);
    QVERIFY2(loaded.error.contains(key), qPrintable(loaded.error));
    // The rest of the file still reaches the dialog.
    QCOMPARE(loaded.fields.channelName, QStringLiteral("Bad"));
    QCOMPARE(loaded.fields.titleName, QStringLiteral("kPa"));
    QCOMPARE(loaded.fields.axisColor, 0x00FFFFu);
}

void tst_ChannelFile::loadMissingFile()
{
    const ChannelFileLoad loaded = loadChannelFile(dir->filePath(QStringLiteral("none.chn")));
    QVERIFY(!loaded.loaded);
    QVERIFY(!loaded.error.isEmpty());
}

void tst_ChannelFile::scalingKeysFollowTheTable()
{
    ChannelFileFields f = flowChannel();
    f.scale = QStringLiteral("0.0006103515625");
    f.scaleOffset = QStringLiteral("-4");
    f.unit = QStringLiteral("m³/h");
    QVERIFY(saveChannelFile(path, f));
    ValueFile file;
    QVERIFY(file.load(path));
    const QStringList scaledOrder = TableOrder + QStringList{"Scale", "ScaleOffset", "Unit"};
    QCOMPARE(names(file.lines()), scaledOrder);
    QCOMPARE(file.value(QStringLiteral("Scale")), QStringLiteral("0.0006103515625"));
    QCOMPARE(file.value(QStringLiteral("Unit")), QStringLiteral("m³/h"));
    QCOMPARE(loadChannelFile(path).fields, f);

    // Back to the defaults: the keys go, and the file is what it was without them.
    QVERIFY(saveChannelFile(path, flowChannel()));
    const QByteArray scaledBack = readBytes(path);
    QVERIFY(saveChannelFile(dir->filePath(QStringLiteral("Channels/Plain.chn")), flowChannel()));
    QCOMPARE(scaledBack, readBytes(dir->filePath(QStringLiteral("Channels/Plain.chn"))));
}

void tst_ChannelFile::oldFileReadsWithoutScaling()
{
    QVERIFY(saveChannelFile(path, flowChannel()));
    const ChannelFileLoad loaded = loadChannelFile(path);
    QCOMPARE(loaded.fields.scale, QString());
    QCOMPARE(loaded.fields.scaleOffset, QString());
    QCOMPARE(loaded.fields.unit, QString());
}

QTEST_GUILESS_MAIN(tst_ChannelFile)
#include "tst_ChannelFile.moc"
