/*
 * Pins down how ValueFile reads, changes and saves a file of name=value lines. The tests put raw
 * bytes or nothing at path, go through load, save or the static readKey and writeKey, and compare
 * the split lines or the bytes left on disk. Those about a full disk hold a FullDisk in an inner
 * scope, so that saving works again after it, and count the messages gathered by a RecordingSeam.
 */
#include "config/ValueFile.h"
#include "tests/config/support/TestFiles.h"
#include "tests/support/FullDisk.h"
#include "tests/support/RecordingSeam.h"

#include <QDir>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class tst_ValueFile : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test calls init before every test function and every data row. Replacing the pointer
        // destroys the previous QTemporaryDir, which removes its folder, so no row finds a file
        // left by another.
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        // Only the name is set here; a test that needs the file writes it first.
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
    void fullDiskKeepsTheOldFileAndSaysSo();
    void saveFailureIsToldOncePerOutage();
    void unchangedLinesKeepTheirBytes_data();
    void unchangedLinesKeepTheirBytes();
    void whatIsNoTextFileIsNotLoaded_data();
    void whatIsNoTextFileIsNotLoaded();
    void writeKeyLeavesAFileItCannotReadAlone();

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString path;
};

void tst_ValueFile::loadSplitsEveryLineEnd_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    const QStringList abc{"A=1", "B=2", "C=3"};
    // The line end after C=3 closes that line and opens no fourth, empty one.
    QTest::newRow("CR LF") << QByteArray("A=1\r\nB=2\r\nC=3\r\n") << abc;
    QTest::newRow("LF") << QByteArray("A=1\nB=2\nC=3\n") << abc;
    QTest::newRow("CR") << QByteArray("A=1\rB=2\rC=3\r") << abc;
    // The last line counts even though nothing ends it.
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
    // PORT fits both Port=COM3 and port=COM9; the upper one gives the value.
    QTest::newRow("other case, first match wins") << "PORT" << "COM3" << true;
    QTest::newRow("value after first '=' with spaces") << "Title" << " a = b " << true;
    // Blank and a missing name both read as empty text; only contains tells them apart.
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
    // readKey opens the file by itself and must agree with the object loaded above.
    QCOMPARE(ValueFile::readKey(path, name), value);
}

void tst_ValueFile::setValue_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("lines");
    // KEYB fits KeyB=2 and keyb=3. Only the first is replaced, at its place, and the line takes
    // the caller's spelling of the name.
    QTest::newRow("replace in place, name as written")
        << "KEYB" << "x" << QStringList{"KeyA=1", "KEYB=x", "keyb=3", "KeyC=4"};
    QTest::newRow("append when missing") << "KeyD" << "5" << QStringList{"KeyA=1", "KeyB=2", "keyb=3", "KeyC=4", "KeyD=5"};
    QTest::newRow("empty deletes first match only") << "keyB" << "" << QStringList{"KeyA=1", "keyb=3", "KeyC=4"};
    QTest::newRow("empty for missing key changes nothing")
        << "KeyZ" << "" << QStringList{"KeyA=1", "KeyB=2", "keyb=3", "KeyC=4"};
    // CR and LF each become a space, so "1\r\nInjected=1" is stored as 1, two spaces and
    // Injected=1, all still on the line of KeyA.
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
    // The expected bytes follow the system's local encoding: ß is one byte where that is
    // Windows-1252 and two where it is UTF-8.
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
    // A save writes CR LF behind every line, even where the file had LF alone, and keeps a line
    // without '=' as it is.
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
    // A missing file alone does not stop writeKey, as writeKeyCreatesMissingFile shows; here it
    // fails because the folder is missing too, and saving does not create that.
    QVERIFY(!ValueFile::writeKey(inMissing, QStringLiteral("A"), QStringLiteral("1")));
    QVERIFY(!QFile::exists(inMissing));
}

void tst_ValueFile::fullDiskKeepsTheOldFileAndSaysSo()
{
    const QByteArray old("DEVICES=COM3;\r\nCOM3=T1;\r\n");
    writeBytes(path, old);
    RecordingSeam seam;
    ValueFile file;
    QVERIFY(file.load(path));
    file.setValue(QStringLiteral("COM3"), QStringLiteral("T1;T2;"));
    {
        FullDisk full;
        QVERIFY(!file.save(path));
    }
    // The failed save must leave the earlier content whole, not cut short or emptied.
    QCOMPARE(readBytes(path), old);
    // No second, half-written file may stay in the folder beside the old one.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("values.ini")});
    QVERIFY(file.errorText().contains(QStringLiteral("values.ini")));
    QCOMPARE(seam.messages.size(), 1);
    QVERIFY2(seam.messages[0].startsWith(QStringLiteral("Error: ")), qPrintable(seam.messages[0]));
}

void tst_ValueFile::saveFailureIsToldOncePerOutage()
{
    writeBytes(path, "A=1\r\n");
    RecordingSeam seam;
    ValueFile file;
    QVERIFY(file.load(path));
    file.setValue(QStringLiteral("B"), QStringLiteral("2"));
    {
        FullDisk full;
        QVERIFY(!file.save(path));
        QVERIFY(!file.save(path));
        // writeKey works without the object above, yet its failure adds no message. What has been
        // told is therefore remembered outside the single ValueFile.
        QVERIFY(!ValueFile::writeKey(path, QStringLiteral("C"), QStringLiteral("3")));
    }
    QCOMPARE(seam.messages.size(), 1);
    // A save that succeeds ends the outage, so the next failure counts as a new one.
    QVERIFY(file.save(path));
    {
        FullDisk full;
        QVERIFY(!file.save(path)); // a new outage is told again
    }
    QCOMPARE(seam.messages.size(), 2);
    // The bytes come from the one good save; C=3 was never written.
    QCOMPARE(readBytes(path), QByteArray("A=1\r\nB=2\r\n"));
}

void tst_ValueFile::unchangedLinesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    // E9 followed by '=' is no valid UTF-8, so the file is taken as Windows-1252 and the new è is
    // written as the single byte E8.
    QTest::newRow("windows-1252 line kept, change written in the same code page")
        << QByteArray("Caf\xE9=1\r\nDEVICES=A;\r\n") << "DEVICES" << QStringLiteral("Cr\u00E8me;")
        << QByteArray("Caf\xE9=1\r\nDEVICES=Cr\xE8me;\r\n");
    // Upper and lower case match beyond ASCII too: É (C9) finds the line written with é (E9).
    QTest::newRow("windows-1252 name found by its text")
        << QByteArray("Caf\xE9=1\n") << QStringLiteral("CAF\u00C9") << "2" << QByteArray("CAF\xC9=2\r\n");
    QTest::newRow("utf-8 stays utf-8")
        << QByteArray("Caf\xC3\xA9=1\r\n") << "X" << QStringLiteral("\u00E9") << QByteArray("Caf\xC3\xA9=1\r\nX=\xC3\xA9\r\n");
    // Ω has no byte in Windows-1252. A file holds one encoding, so the untouched line is converted
    // as well and its E9 becomes C3 A9.
    QTest::newRow("a character without a windows-1252 byte turns the file utf-8")
        << QByteArray("Caf\xE9=1\r\n") << "X" << QStringLiteral("\u03A9") << QByteArray("Caf\xC3\xA9=1\r\nX=\xCE\xA9\r\n");
    // Windows-1252 has no character for 81, yet the byte must come back unchanged when only B is
    // set.
    QTest::newRow("odd bytes in a line nobody changes")
        << QByteArray("A=\xFF\xFE \x81\r\nB=1\r\n") << "B" << "2" << QByteArray("A=\xFF\xFE \x81\r\nB=2\r\n");
}

void tst_ValueFile::unchangedLinesKeepTheirBytes()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    writeBytes(path, before);
    QVERIFY(ValueFile::writeKey(path, key, value));
    QCOMPARE(readBytes(path), after);
}

void tst_ValueFile::whatIsNoTextFileIsNotLoaded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("reason");
    // The length is given because a plain literal would end at the zero byte: 13 characters, the
    // zero and three more bytes make 17.
    QTest::newRow("binary") << QByteArray("DEVICES=COM3;\0\x01\x02\xFF", 17) << false << "is not a text file";
    // No zero byte here, so the control bytes alone must be enough to refuse it. The literal is
    // split because E would otherwise be read as another hex digit of \x7F.
    QTest::newRow("control bytes") << QByteArray("\x7F" "ELF\x02\x01\x01") << false << "is not a text file";
    QTest::newRow("a folder") << QByteArray() << true << "is not a file";
}

void tst_ValueFile::whatIsNoTextFileIsNotLoaded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, folder);
    QFETCH(QString, reason);
    // A folder at path exists but cannot be read as a file, which is a different case from a
    // missing file.
    if (folder)
        QVERIFY(QDir().mkpath(path));
    else
        writeBytes(path, bytes);
    ValueFile file;
    QVERIFY(!file.load(path));
    QVERIFY(file.lines().isEmpty());
    QVERIFY2(file.errorText().contains(reason), qPrintable(file.errorText()));
}

void tst_ValueFile::writeKeyLeavesAFileItCannotReadAlone()
{
    // Three bytes and the eight of "DEVICES=" make 11; without the length the array would be
    // empty, as the first byte is zero.
    const QByteArray binary("\0\x01\x02" "DEVICES=", 11);
    writeBytes(path, binary);
    RecordingSeam seam;
    // writeKey must tell an unreadable file from a missing one. Starting from no lines, as it does
    // for a missing file, would replace the whole content with the one new line.
    QVERIFY(!ValueFile::writeKey(path, QStringLiteral("DEVICES"), QStringLiteral("COM3;")));
    QCOMPARE(readBytes(path), binary);
    QCOMPARE(seam.messages.size(), 1);
}

QTEST_GUILESS_MAIN(tst_ValueFile)
#include "tst_ValueFile.moc"
