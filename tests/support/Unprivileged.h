#pragma once

#include <QString>
#include <QTest>

// Checks that only hold for a user whom file modes bind: a read-only folder, a
// file nobody may read. Root passes every such check, so a test run as root
// runs its current function and data row again in a child process as the
// user nobody (setpriv from util-linux), from a copy of the test program in a
// folder of that user's own.
namespace Unprivileged {

// True when this process is refused what file modes forbid.
bool fileModesBind();

struct Run {
    // Impossible: output says why no unprivileged run can be made.
    enum class Outcome { Impossible, Passed, Skipped, Failed } outcome = Outcome::Impossible;
    QString output;
};

// Runs the current test function (and its current data row) as nobody.
Run runCurrentTestAsNobody();

// Set in the child, so that it never tries to go on to yet another user.
inline constexpr char ChildMarker[] = "KESTROVA_UNPRIVILEGED_RUN";

} // namespace Unprivileged

// The first statement of a test whose checks need file modes to bind: as root
// the test passes, fails or is skipped as its unprivileged run is, and is
// skipped (with the reason) when no such run can be made.
#define KESTROVA_RUN_AS_UNPRIVILEGED_USER()                                                                   \
    do {                                                                                                       \
        if (!Unprivileged::fileModesBind()) {                                                                  \
            if (qEnvironmentVariableIsSet(Unprivileged::ChildMarker))                                          \
                QFAIL("file modes do not bind the unprivileged user either");                                  \
            const Unprivileged::Run unprivilegedRun = Unprivileged::runCurrentTestAsNobody();                  \
            using Outcome = Unprivileged::Run::Outcome;                                                        \
            if (unprivilegedRun.outcome == Outcome::Impossible || unprivilegedRun.outcome == Outcome::Skipped) \
                QSKIP(qPrintable(unprivilegedRun.output));                                                     \
            QVERIFY2(unprivilegedRun.outcome == Outcome::Passed, qPrintable(unprivilegedRun.output));          \
            return;                                                                                            \
        }                                                                                                      \
    } while (false)
