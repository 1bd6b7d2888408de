#include "support/test_registry.h"

#include <QGuiApplication>
#include <QTest>

namespace korvel::test {
std::vector<TestFactory>& registeredTests()
{
    static std::vector<TestFactory> tests;
    return tests;
}
} // namespace korvel::test

// Runs every registered test class; the exit code counts the classes that failed.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    int failed = 0;
    for (const auto& factory : korvel::test::registeredTests()) {
        auto test = factory();
        if (QTest::qExec(test.get(), argc, argv) != 0)
            ++failed;
    }
    return failed;
}
