#pragma once

// The rows and the body of a test that replays, through the same entry the
// fuzzer uses, every seed and every input a fuzz target once found harmful.

#include "tests/fuzz/FuzzTarget.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <span>

namespace FuzzReplay {

inline void addRows(std::span<const FuzzTarget> targets)
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("path");
    const QDir fuzzFolder(QStringLiteral(KESTROVA_SOURCE_DIR "/tests/fuzz"));
    int rows = 0;
    for (int t = 0; t < int(targets.size()); ++t) {
        const QString name = QString::fromLatin1(targets[size_t(t)].name);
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

inline void replay(std::span<const FuzzTarget> targets)
{
    QFETCH(int, target);
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray input = file.readAll();
    targets[size_t(target)].run(input); // a fault shows as a crash or a sanitizer report
}

} // namespace FuzzReplay
