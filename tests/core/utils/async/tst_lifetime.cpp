/*
 * Checks that a Lifetime turns false when the thing it follows ends, for a QObject, a shared
 * object and a LifetimeScope.
 */
#include "core/utils/async/lifetime.h"
#include "support/test_registry.h"

#include <QTest>
#include <memory>

using namespace korvel;

namespace {

// The base class lets a Lifetime be made from a plain pointer, because the object itself knows its
// shared owners.
struct Shared : std::enable_shared_from_this<Shared> {};

struct Disposable {
    LifetimeScope scope;
};

} // namespace

class LifetimeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void followsAQObjectUntilItIsDestroyed()
    {
        auto object = std::make_unique<QObject>();
        const Lifetime life(object.get());
        QVERIFY(static_cast<bool>(life));
        object.reset();
        QVERIFY(!life);
    }

    // Only the last owner ends a shared object's life.
    void followsASharedObjectUntilItsLastOwnerLetsGo()
    {
        auto owner = std::make_shared<Shared>();
        auto second = owner;
        const Lifetime life(owner.get());
        // Two owners become one, so the object still exists and the Lifetime must stay true.
        owner.reset();
        QVERIFY(static_cast<bool>(life));
        second.reset();
        QVERIFY(!life);
    }

    // A scope ends at end() although its holder lives on, and with its holder.
    void followsAScopeUntilItEnds()
    {
        Disposable disposed;
        const Lifetime endedEarly(disposed.scope);
        // `disposed` stays in scope until the test returns, so only this call can have ended the
        // life.
        disposed.scope.end();
        QVERIFY(!endedEarly);
        QVERIFY(disposed.scope.ended());

        auto held = std::make_unique<Disposable>();
        const Lifetime endedWithHolder(held->scope);
        QVERIFY(static_cast<bool>(endedWithHolder));
        // Here end() is never called; destroying the holder destroys its scope member, and that
        // alone must end the life.
        held.reset();
        QVERIFY(!endedWithHolder);
    }
};

KORVEL_TEST_CLASS(LifetimeTest);
#include "tst_lifetime.moc"
