// Every input a fuzz target of the engine once found harmful, and every seed,
// replayed through the same entry the fuzzer uses (tests/fuzz).
#include "tests/fuzz/FuzzEntries.h"
#include "tests/fuzz/FuzzReplay.h"

class tst_FuzzCrashers : public QObject {
    Q_OBJECT

private slots:
    void replay_data() { FuzzReplay::addRows(fuzzTargets()); }
    void replay() { FuzzReplay::replay(fuzzTargets()); }
};

QTEST_APPLESS_MAIN(tst_FuzzCrashers)
#include "tst_fuzzcrashers.moc"
