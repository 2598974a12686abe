#include "ValueFile.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class tst_ValueFile : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        path = dir->filePath(QStringLiteral("values.ini"));
    }

    void loadSplitsEveryLineEnd_data();
    void loadSplitsEveryLineEnd();
    void lookup_data();
    void lookup();
    void setValue_data();
    void setValue();
    void saveWritesCrLfAndRoundTrips();
    void writeKeyCreatesMissingFile();
    void writeKeyKeepsOtherLinesInOrder();
    void missingFileReadsEmpty();
    void saveIntoMissingFolderFailsAndKeepsNothing();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
};

void tst_ValueFile::loadSplitsEveryLineEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    const QStringList abc{"A=1", "B=2", "C=3"};
    QTest::newRow("CR LF") << QByteArray("A=1\r\nB=2\r\nC=3\r\n") << abc;
    QTest::newRow("LF") << QByteArray("A=1\nB=2\nC=3\n") << abc;
    QTest::newRow("CR") << QByteArray("A=1\rB=2\rC=3\r") << abc;
    QTest::newRow("mixed, no final end") << QByteArray("A=1\rB=2\nC=3") << abc;
    QTest::newRow("empty line kept") << QByteArray("A=1\r\n\r\nC=3\r\n") << QStringList{"A=1", "", "C=3"};
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void tst_ValueFile::loadSplitsEveryLineEnd()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    writeBytes(path, bytes);
    ValueFile file;
    QVERIFY(file.load(path));
    QCOMPARE(file.lines(), lines);
}

void tst_ValueFile::lookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("contained");
    QTest::newRow("exact") << "Port" << "COM3" << true;
    QTest::newRow("other case, first match wins") << "PORT" << "COM3" << true;
    QTest::newRow("value after first '=' with spaces") << "Title" << " a = b " << true;
    QTest::newRow("empty value present") << "Blank" << "" << true;
    QTest::newRow("missing") << "Nothing" << "" << false;
    QTest::newRow("line without '=' is no key") << "NoEquals" << "" << false;
}

void tst_ValueFile::lookup()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(bool, contained);
    writeBytes(path, "Port=COM3\r\nport=COM9\r\nTitle= a = b \r\nBlank=\r\nNoEquals\r\n");
    ValueFile file;
    QVERIFY(file.load(path));
    QCOMPARE(file.value(name), value);
    QCOMPARE(file.contains(name), contained);
    QCOMPARE(ValueFile::readKey(path, name), value);
}

void tst_ValueFile::setValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("replace in place, name as written")
        << "KEYB" << "x" << QStringList{"KeyA=1", "KEYB=x", "keyb=3", "KeyC=4"};
    QTest::newRow("append when missing") << "KeyD" << "5" << QStringList{"KeyA=1", "KeyB=2", "keyb=3", "KeyC=4", "KeyD=5"};
    QTest::newRow("empty deletes first match only") << "keyB" << "" << QStringList{"KeyA=1", "keyb=3", "KeyC=4"};
    QTest::newRow("empty for missing key changes nothing")
        << "KeyZ" << "" << QStringList{"KeyA=1", "KeyB=2", "keyb=3", "KeyC=4"};
    QTest::newRow("line breaks cannot add keys")
        << "KeyA" << "1\r\nInjected=1" << QStringList{"KeyA=1  Injected=1", "KeyB=2", "keyb=3", "KeyC=4"};
}

void tst_ValueFile::setValue()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QStringList, lines);
    writeBytes(path, "KeyA=1\r\nKeyB=2\r\nkeyb=3\r\nKeyC=4\r\n");
    QVERIFY(ValueFile::writeKey(path, name, value));
    ValueFile file;
    QVERIFY(file.load(path));
    QCOMPARE(file.lines(), lines);
}

void tst_ValueFile::saveWritesCrLfAndRoundTrips()
{
    ValueFile file;
    file.setValue(QStringLiteral("Name"), QStringLiteral("Fluß 1"));
    file.setValue(QStringLiteral("Other"), QStringLiteral("2"));
    QVERIFY(file.save(path));
    QCOMPARE(readBytes(path), QStringLiteral("Name=Fluß 1\r\nOther=2\r\n").toLocal8Bit());
    ValueFile again;
    QVERIFY(again.load(path));
    QCOMPARE(again.value(QStringLiteral("name")), QStringLiteral("Fluß 1"));
}

void tst_ValueFile::writeKeyCreatesMissingFile()
{
    QVERIFY(ValueFile::writeKey(path, QStringLiteral("DEVICES"), QStringLiteral("COM3;")));
    QCOMPARE(readBytes(path), QByteArray("DEVICES=COM3;\r\n"));
}

void tst_ValueFile::writeKeyKeepsOtherLinesInOrder()
{
    writeBytes(path, "Z=last?\nunknown line\nA=1\n");
    QVERIFY(ValueFile::writeKey(path, QStringLiteral("a"), QStringLiteral("2")));
    QCOMPARE(readBytes(path), QByteArray("Z=last?\r\nunknown line\r\na=2\r\n"));
}

void tst_ValueFile::missingFileReadsEmpty()
{
    ValueFile file;
    QVERIFY(!file.load(dir->filePath(QStringLiteral("none.ini"))));
    QVERIFY(file.lines().isEmpty());
    QCOMPARE(ValueFile::readKey(dir->filePath(QStringLiteral("none.ini")), QStringLiteral("A")), QString());
}

void tst_ValueFile::saveIntoMissingFolderFailsAndKeepsNothing()
{
    const QString inMissing = dir->filePath(QStringLiteral("missing/values.ini"));
    QVERIFY(!ValueFile::writeKey(inMissing, QStringLiteral("A"), QStringLiteral("1")));
    QVERIFY(!QFile::exists(inMissing));
}

QTEST_GUILESS_MAIN(tst_ValueFile)
#include "tst_ValueFile.moc"
