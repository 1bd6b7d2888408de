// Every test program's entry, compiled into each program (see korvel_test)
// so that it sees the program's own Qt modules.
#include "support/test_registry.h"
#include "support/unprivileged_rerun.h"
#include "core/platform/leak_check_libraries.h"

#include <QTest>

#include <array>
#include <cstdio>
#include <csignal>

// Wherever a program links Qt Widgets, QTest's key and mouse helpers take the
// application for a QApplication; such a program runs in one.
#ifdef QT_WIDGETS_LIB
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

namespace {

// Qt Test puts its crash handler on the fatal signals for each run of a
// class and, once the run ends, leaves it there whenever the signal had its
// default action before. The next class's run then saves that handler as the
// one to hand a signal on to, so a crash or an escaped exception in any class
// but the first re-enters the same handler without end: the program never
// exits and floods its output. Each run gets back the actions it found.
class SignalActionsKept final {
public:
    SignalActionsKept()
    {
        for (int signal = 1; signal < NSIG; ++signal)
            ::sigaction(signal, nullptr, &m_actions[static_cast<std::size_t>(signal)]);
    }
    ~SignalActionsKept()
    {
        for (int signal = 1; signal < NSIG; ++signal)
            if (signal != SIGKILL && signal != SIGSTOP)
                ::sigaction(signal, &m_actions[static_cast<std::size_t>(signal)], nullptr);
    }
    SignalActionsKept(const SignalActionsKept&) = delete;
    SignalActionsKept& operator=(const SignalActionsKept&) = delete;

private:
    std::array<struct sigaction, NSIG> m_actions{};
};

int runTestClass(QObject* test, int argc, char** argv)
{
    const SignalActionsKept kept;
    return QTest::qExec(test, argc, argv);
}

// A program that korvel_test splits into parts runs as several CTest
// entries: one names the classes it runs in KORVEL_TEST_CLASSES, the first
// names those the others run in KORVEL_TEST_OTHER_CLASSES and runs the rest.
QStringList classesIn(const char* variable)
{
    return qEnvironmentVariable(variable).split(u',', Qt::SkipEmptyParts);
}

} // namespace

// Runs every registered test class; the exit code counts the classes that failed.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The players' render threads share their textures with the scene graph.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TestApplication app(argc, argv);
    int failed = 0;
    // A child started by rerunUnprivileged runs one function of one class.
    const QString only = korvel::test::onlyTestFunction();
    const QByteArray function = only.section(QStringLiteral("::"), 1).toLocal8Bit();
    const QStringList partOnly = classesIn("KORVEL_TEST_CLASSES");
    QStringList partUnseen = partOnly;
    const QStringList partOthers = classesIn("KORVEL_TEST_OTHER_CLASSES");
    for (const auto& factory : korvel::test::registeredTests()) {
        auto test = factory();
        const QString className = QLatin1String(test->metaObject()->className());
        if (!partOnly.isEmpty() && partUnseen.removeAll(className) == 0)
            continue;
        if (partOthers.contains(className))
            continue;
        if (only.isEmpty()) {
            if (runTestClass(test.get(), argc, argv) != 0)
                ++failed;
        } else if (only.section(QStringLiteral("::"), 0, 0) == className) {
            char* single[] = {argv[0], const_cast<char*>(function.constData()), nullptr};
            if (runTestClass(test.get(), 2, single) != 0)
                ++failed;
        }
    }
    // A part that names a class the program no longer has would pass having
    // run nothing of it.
    for (const QString& missing : partUnseen) {
        std::fprintf(stderr, "No test class %s in this program\n", qPrintable(missing));
        ++failed;
    }
    korvel::keepLibrariesForLeakCheck();
    return failed;
}
