/*
 * Uses pools with a single permit to make waiting visible: one holder blocks on a Release signal
 * while later callers queue, and the tests then check order, waiter count and returned permits.
 */
#include "core/utils/async/permit_pool.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QCoroSignal>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Lets a test end a wait when it chooses.
class Release final : public QObject {
    Q_OBJECT
public:
    void finish() { Q_EMIT released(); }

Q_SIGNALS:
    void released();
};

} // namespace

class PermitPoolTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A permit taken on its own waits behind the holders before it, and
    // comes back when it goes out of scope, moved or not.
    void anAcquiredPermitWaitsItsTurn()
    {
        PermitPool pool(1);
        auto release = std::make_shared<Release>();
        std::function<QCoro::Task<int>()> probe = [release]() -> QCoro::Task<int> {
            co_await qCoro(release.get(), &Release::released);
            co_return 1;
        };
        // A QCoro task starts running at once, so the only permit is taken before the next line.
        auto holding = pool.withPermit(probe);
        bool acquired = false;
        // Pool and flag are passed as parameters, not captured: the lambda is a temporary that is
        // gone while its coroutine still waits, and captures would go with it.
        auto acquiring = [](PermitPool& p, bool& flag) -> QCoro::Task<> {
            auto taking = p.acquire();
            PermitPool::Permit permit = co_await std::move(taking);
            // After the move two Permit objects go out of scope, yet just one permit may be given
            // back.
            const PermitPool::Permit moved = std::move(permit);
            flag = true;
        }(pool, acquired);
        // Several event loop turns give a wrongly granted permit the chance to show itself.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QVERIFY(!acquired);
        QCOMPARE(pool.waiterCount(), 1);
        release->finish();
        QCOMPARE(waitTask(std::move(holding)), 1);
        QTRY_VERIFY(acquired);
        QCOMPARE(pool.permitsInUse(), 0);
    }

    void permitsPassInArrivalOrder()
    {
        PermitPool pool(1);
        QStringList order;
        auto first = std::make_shared<Release>();
        std::vector<QCoro::Task<int>> holders;
        for (const QString& name : {u"first"_s, u"second"_s, u"third"_s}) {
            // `action` ends with its loop pass while the second and third calls are still queued,
            // so a queued call cannot rely on this local.
            std::function<QCoro::Task<int>()> action = [name, first, &order]() -> QCoro::Task<int> {
                order << name;
                if (name == QLatin1String("first"))
                    co_await qCoro(first.get(), &Release::released);
                if (name == QLatin1String("second"))
                    throw std::runtime_error("second broke");
                co_return 0;
            };
            holders.push_back(pool.withPermit(action));
        }
        // Three calls were made, but one permit exists: the first runs up to its wait and the
        // other two are queued.
        QCOMPARE(order, QStringList{u"first"_s});
        QCOMPARE(pool.waiterCount(), 2);
        first->finish();
        waitTask(std::move(holders[0]));
        // The second action throws, and its permit must still come back, or the third would wait
        // forever.
        QVERIFY(failureOf(std::move(holders[1])));
        waitTask(std::move(holders[2]));
        QCOMPARE(order, (QStringList{u"first"_s, u"second"_s, u"third"_s}));
        QCOMPARE(pool.permitsInUse(), 0);
    }
};

KORVEL_TEST_CLASS(PermitPoolTest);
#include "tst_permit_pool.moc"
