// A test program whose second class fails hard: its one function throws out
// of the test, or aborts, as KORVEL_ENDING_PROGRAM_FAILURE says. Run by the
// test support's own tests, which check that it ends.
#include "support/test_registry.h"

#include <QTest>

#include <cstdlib>
#include <stdexcept>

class FirstClassPasses : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void passes() { QVERIFY(true); }
};

class SecondClassFails : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failsHard()
    {
        if (qgetenv("KORVEL_ENDING_PROGRAM_FAILURE") == "abort")
            std::abort();
        throw std::runtime_error("thrown out of the test function");
    }
};

KORVEL_TEST_CLASS(FirstClassPasses);
KORVEL_TEST_CLASS(SecondClassFails);

#include "two_classes_second_fails.moc"
