// Every input a fuzz target once found harmful, and every seed, replayed
// through the same entry the fuzzer uses (tests/fuzz).
#include "FuzzEntries.h"

#include <QDir>
#include <QFile>
#include <QTest>

class tst_FuzzCrashers : public QObject {
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

void tst_FuzzCrashers::replay_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("path");
    const QDir fuzzFolder(QStringLiteral(KESTROVA_SOURCE_DIR "/tests/fuzz"));
    int rows = 0;
    for (int t = 0; t < int(fuzzTargets().size()); ++t) {
        const QString name = QString::fromLatin1(fuzzTargets()[size_t(t)].name);
        for (const QString &kind : {QStringLiteral("crashers"), QStringLiteral("seeds")}) {
            const QDir folder(fuzzFolder.filePath(kind + QLatin1Char('/') + name));
            for (const QString &file : folder.entryList(QDir::Files, QDir::Name)) {
                QTest::addRow("%s/%s/%s", qPrintable(kind), qPrintable(name), qPrintable(file))
                    << t << folder.filePath(file);
                ++rows;
            }
        }
    }
    QVERIFY2(rows > 0, "no fuzz inputs found below tests/fuzz");
}

void tst_FuzzCrashers::replay()
{
    QFETCH(int, target);
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray input = file.readAll();
    fuzzTargets()[size_t(target)].run(input); // a fault shows as a crash or a sanitizer report
}

QTEST_APPLESS_MAIN(tst_FuzzCrashers)
#include "tst_fuzzcrashers.moc"
