#pragma once

#include <QObject>

namespace korvel::test {

enum class Rerun { notNeeded, passed, failed };

// Under root, file modes bind nobody, so a test of them would prove nothing.
// As root this runs the calling test function again in a child process that
// first becomes the unprivileged user "nobody", and reports how that run
// ended; run by anyone else it does nothing (notNeeded).
Rerun rerunUnprivileged(const QObject* testObject);

// The class and function that test_main runs alone in such a child, or empty.
QString onlyTestFunction();

} // namespace korvel::test

// Starts a test whose checks need file modes to bind: under root the checks
// run in an unprivileged child, whose verdict becomes this test's.
#define KORVEL_RUN_UNPRIVILEGED()                                                                   \
    do {                                                                                            \
        const auto korvelRerun = ::korvel::test::rerunUnprivileged(this);                          \
        QVERIFY2(korvelRerun != ::korvel::test::Rerun::failed, "the unprivileged run failed (its output is above)"); \
        if (korvelRerun == ::korvel::test::Rerun::passed)                                           \
            return;                                                                                 \
    } while (false)
