#include "config/ListKey.h"
#include "tests/config/support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class tst_ListKey : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        path = dir->filePath(QStringLiteral("conf.ini"));
    }

    void read_data();
    void read();
    void readMissingFileKeepsList();
    void writeIntoExistingFile_data();
    void writeIntoExistingFile();
    void writeCreatesSingleLineFileWithAllItems();
    void roundTrip();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
};

void tst_ListKey::read_data()
{
    const QString item48(48, QLatin1Char('x'));
    const QString item49(49, QLatin1Char('y'));
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("items");
    const QStringList untouched{"old"};
    QTest::newRow("plain") << "Series=A;B;C;" << 0 << QStringList{"A", "B", "C"};
    QTest::newRow("text after last ';' ignored") << "Series=A;B" << 0 << QStringList{"A"};
    QTest::newRow("empty items kept") << "Series=A;;B;" << 0 << QStringList{"A", "", "B"};
    QTest::newRow("no ';' at all") << "Series=A" << 0 << QStringList();
    QTest::newRow("48 characters fit") << "Series=" + item48 + ";B;" << 0 << QStringList{item48, "B"};
    QTest::newRow("49 characters end the list") << "Series=A;" + item49 + ";B;" << 0 << QStringList{"A"};
    QTest::newRow("key in other case") << "SERIES=A;" << 0 << QStringList{"A"};
    QTest::newRow("empty value") << "Series=" << 2 << untouched;
    QTest::newRow("missing key") << "Other=A;" << 2 << untouched;
}

void tst_ListKey::read()
{
    QFETCH(QString, line);
    QFETCH(int, result);
    QFETCH(QStringList, items);
    writeBytes(path, line.toLocal8Bit() + "\r\n");
    QStringList list{"old"};
    QCOMPARE(readListKey(path, QStringLiteral("Series"), list), result);
    QCOMPARE(list, items);
}

void tst_ListKey::readMissingFileKeepsList()
{
    QStringList list{"old"};
    QCOMPARE(readListKey(dir->filePath(QStringLiteral("none.ini")), QStringLiteral("DEVICES"), list), 1);
    QCOMPARE(list, QStringList{"old"});
}

void tst_ListKey::writeIntoExistingFile_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty items dropped")
        << QStringList{"COM3", "", "COM4"} << QByteArray("First=1\r\nDEVICES=COM3;COM4;\r\nLast=2\r\n");
    QTest::newRow("all-empty list removes the line") << QStringList{"", ""} << QByteArray("First=1\r\nLast=2\r\n");
    QTest::newRow("no items removes the line") << QStringList() << QByteArray("First=1\r\nLast=2\r\n");
}

void tst_ListKey::writeIntoExistingFile()
{
    QFETCH(QStringList, items);
    QFETCH(QByteArray, bytes);
    writeBytes(path, "First=1\r\nDEVICES=old;\r\nLast=2\r\n");
    QVERIFY(writeListKey(path, QStringLiteral("DEVICES"), items));
    QCOMPARE(readBytes(path), bytes);
}

void tst_ListKey::writeCreatesSingleLineFileWithAllItems()
{
    QVERIFY(writeListKey(path, QStringLiteral("COM3"), QStringList{"Flow", "", "Level"}));
    QCOMPARE(readBytes(path), QByteArray("COM3=Flow;;Level;\r\n"));
}

void tst_ListKey::roundTrip()
{
    const QStringList names{"Flow", "Level 2", "Temp.Out"};
    QVERIFY(writeListKey(path, QStringLiteral("COM3"), names));
    QVERIFY(writeListKey(path, QStringLiteral("DEVICES"), QStringList{"COM3"}));
    QStringList read;
    QCOMPARE(readListKey(path, QStringLiteral("com3"), read), 0);
    QCOMPARE(read, names);
    QCOMPARE(readListKey(path, QStringLiteral("DEVICES"), read), 0);
    QCOMPARE(read, QStringList{"COM3"});
}

QTEST_GUILESS_MAIN(tst_ListKey)
#include "tst_ListKey.moc"
