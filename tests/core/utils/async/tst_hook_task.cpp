/*
 * Passes hooks that throw, fail or work through hookTask() and caught(), and checks that each
 * outcome arrives in the result.
 */
#include "core/errors/result.h"
#include "core/utils/async/hook_task.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <stdexcept>

using namespace korvel;
using korvel::test::waitTask;

class HookTaskTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A hook that throws at once and one whose task throws are caught alike;
    // a working hook hands on its value and its arguments.
    void aThrowBeforeTheTaskIsCaughtLikeALaterOne()
    {
        // There is no co_ keyword in the body, so this is a plain function: it throws during the
        // call and no task is ever returned.
        const std::function<QCoro::Task<int>(QString)> atOnce = [](QString) -> QCoro::Task<int> {
            throw std::runtime_error("no task");
        };
        const std::function<QCoro::Task<int>(QString)> later = [](QString) -> QCoro::Task<int> {
            throw std::runtime_error("in the task");
            // Never reached, but its presence makes the lambda a coroutine, so the throw above is
            // stored in the task.
            co_return 0;
        };
        const std::function<QCoro::Task<int>(QString)> working = [](QString text) -> QCoro::Task<int> {
            co_return int(text.size());
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 waitTask(caught(hookTask(atOnce, QStringLiteral("a")))).dataOrThrow());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 waitTask(caught(hookTask(later, QStringLiteral("a")))).dataOrThrow());
        // "abc" has three characters, so 3 shows that the argument reached the hook and its value
        // came back.
        QCOMPARE(waitTask(caught(hookTask(working, QStringLiteral("abc")))).dataOrThrow(), 3);
        // A hook without arguments or value leaves nothing to compare, so only success is checked.
        const std::function<QCoro::Task<>()> silent = []() -> QCoro::Task<> { co_return; };
        QVERIFY(waitTask(caught(hookTask(silent))).isSuccess());
    }
};

KORVEL_TEST_CLASS(HookTaskTest);
#include "tst_hook_task.moc"
