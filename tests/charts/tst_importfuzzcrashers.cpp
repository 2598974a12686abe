// Every input a fuzz target of the Charts page's importers once found
// harmful, and every seed, replayed through the same entry the fuzzer uses
// (tests/fuzz): read, put on a chart and drawn.
#include "tests/fuzz/FuzzChartEntries.h"
#include "tests/fuzz/FuzzReplay.h"

class tst_ImportFuzzCrashers : public QObject {
    Q_OBJECT

private slots:
    void replay_data() { FuzzReplay::addRows(chartFuzzTargets()); }
    void replay() { FuzzReplay::replay(chartFuzzTargets()); }
};

QTEST_MAIN(tst_ImportFuzzCrashers)
#include "tst_importfuzzcrashers.moc"
