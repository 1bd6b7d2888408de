/*
 * Exercises ProviderContainer: lazy building, sharing, invalidation, listeners, overrides,
 * families, failures and disposal. The providers are constants that describe how to build a value;
 * a container builds it when it is read and keeps it until it is invalidated or the container
 * goes. Tracked values count their construction and write their destruction into g_events, and the
 * tests read those two to tell what was built and in which order it went. init() clears both,
 * since the globals are shared by the tests.
 */
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_invalidator.h"
#include "core/utils/async/lifetime.h"
#include "support/test_registry.h"

#include <QTest>
#include <algorithm>
#include <stdexcept>

using namespace korvel;

// Lets a data column carry a provider's address to QFETCH.
Q_DECLARE_METATYPE(const korvel::ProviderBase*)

namespace {

// Filled by Tracked's destructor and by the clean-up of `failing`, in the order things happen.
std::vector<QString> g_events;
int g_created = 0;

struct Tracked {
    explicit Tracked(QString n)
        : name(std::move(n))
    {
        ++g_created;
    }
    // Runs when the last owner lets go, which may be later than the invalidation if a test still
    // holds the shared pointer.
    ~Tracked() { g_events.push_back(QStringLiteral("dispose ") + name); }
    QString name;
};

const Provider<Tracked> first(QStringLiteral("first"), [](ProviderRef&) { return std::make_unique<Tracked>("first"); });
const Provider<Tracked> second(QStringLiteral("second"), [](ProviderRef& ref) {
    // Watching ties the two together: reading second builds first before it, and invalidating
    // first drops second as well.
    ref.watch(first);
    return std::make_unique<Tracked>("second");
});
const Provider<int> counter(QStringLiteral("counter"), [](ProviderRef&) { return 41; });
const Provider<int> failing(QStringLiteral("failing"), [](ProviderRef& ref) -> int {
    // Registered before the throw, so that a failed build has a clean-up to run.
    ref.onDispose([] { g_events.push_back(QStringLiteral("cleanup failing")); });
    throw std::runtime_error("cannot build");
});
const ProviderFamily<QString, int> greeting(QStringLiteral("greeting"), [](ProviderRef&, int n) {
    return QStringLiteral("hello %1").arg(n);
});
// Listens to `counter` while its value lives, as a controller listens to a list it was built from.
int g_ownerTold = 0;
const Provider<int> listeningOwner(QStringLiteral("listeningOwner"), [](ProviderRef& ref) {
    ProviderContainer* container = &ref.container();
    // The id is needed to stop listening; without the clean-up below, the container would go on
    // telling an owner whose value is gone.
    const int id = container->listen(counter, [] { ++g_ownerTold; });
    ref.onDispose([container, id] { container->unlisten(id); });
    return 1;
});
const Provider<int> selfCycle(QStringLiteral("selfCycle"), [](ProviderRef& ref) -> int { return ref.read(selfCycle); });

struct Port {
    virtual ~Port() = default;
};
struct WorkingPort final : Port {};
// The two ports differ only in the InertPort base, which is what leavesHole() has to go by.
struct InertTestPort final : Port, InertPort {};

const Provider<Port> nullPort(QStringLiteral("nullPort"), [](ProviderRef&) { return std::shared_ptr<Port>(); });
const Provider<Port> inertPort(QStringLiteral("inertPort"),
                               [](ProviderRef&) { return std::shared_ptr<Port>(std::make_shared<InertTestPort>()); });
const Provider<Port> workingPort(QStringLiteral("workingPort"),
                                 [](ProviderRef&) { return std::shared_ptr<Port>(std::make_shared<WorkingPort>()); });
// Here the value itself is a shared_ptr, unlike Provider<Port>, where the factory's shared_ptr
// holds the value; leavesHole() has to look inside the slot.
const Provider<std::shared_ptr<Port>> emptySlot(QStringLiteral("emptySlot"),
                                               [](ProviderRef&) { return std::shared_ptr<Port>(); });
const Provider<std::shared_ptr<Port>> inertSlot(QStringLiteral("inertSlot"), [](ProviderRef&) {
    return std::shared_ptr<Port>(std::make_shared<InertTestPort>());
});
const Provider<std::function<void()>> emptyCallable(QStringLiteral("emptyCallable"),
                                                    [](ProviderRef&) { return std::function<void()>(); });
const Provider<std::function<void()>> callable(QStringLiteral("callable"),
                                               [](ProviderRef&) { return std::function<void()>([] {}); });

// Keeps the names of failed providers in order; repeats are kept, so a retry shows as a second
// entry.
struct RecordingObserver : ProviderObserver {
    std::vector<QString> failures;
    void providerDidFail(const ProviderBase& provider, std::exception_ptr, ProviderContainer&) override
    {
        failures.push_back(provider.name());
    }
};

} // namespace

class ProviderContainerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        g_events.clear();
        g_created = 0;
    }

    void createsLazilyOnce()
    {
        ProviderContainer container;
        // Making the container builds nothing; exists() at the end asks without building either.
        QCOMPARE(g_created, 0);
        Tracked& a = container.read(first);
        Tracked& b = container.read(first);
        // The same address shows one value shared by both reads, and not two equal ones.
        QCOMPARE(&a, &b);
        QCOMPARE(g_created, 1);
        QVERIFY(!container.exists(second));
    }

    // A consumer that outlives the call keeps the value it was given alive
    // through an invalidation; the next read builds a fresh one.
    void sharedValueOutlivesInvalidation()
    {
        ProviderContainer container;
        std::shared_ptr<Tracked> held = container.readShared(first);
        container.invalidate(first);
        QCOMPARE(held->name, QStringLiteral("first"));
        // The container has let go, but `held` is still an owner, so the destructor has not run.
        QVERIFY(g_events.empty());
        std::shared_ptr<Tracked> rebuilt = container.readShared(first);
        QVERIFY(rebuilt != held);
        QCOMPARE(g_created, 2);
        held.reset();
        QCOMPARE(g_events, std::vector<QString>{QStringLiteral("dispose first")});
    }

    // A kept read builds nothing until asked, then follows a rebuild.
    void aCurrentValueReadsWhenAskedAndFollowsARebuild()
    {
        ProviderContainer container;
        const CurrentValue<Tracked> current(container, first);
        QVERIFY(!container.exists(first));
        const std::shared_ptr<Tracked> before = current();
        QCOMPARE(before, container.readShared(first));
        container.invalidate(first);
        const std::shared_ptr<Tracked> after = current();
        QVERIFY(after != before);
        QCOMPARE(after, container.readShared(first));
    }

    // A holder kept past its container (a task still running, a later
    // test's loop) finds what a disposed container answers, not freed memory.
    void aHolderThatOutlivesItsContainerFindsItGone()
    {
        auto container = std::make_unique<ProviderContainer>();
        const CurrentValue<Tracked> current(*container, first);
        const CurrentFamilyValue<QString, int> family(*container, greeting);
        const ProviderInvalidator invalidate(*container);
        const int id = current.listen([] { QFAIL("told after the container was gone"); });
        QVERIFY(current());
        container.reset();
        QVERIFY_THROWS_EXCEPTION(std::logic_error, current());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, family(2));
        QVERIFY(!current.built());
        // Once the container is gone, listening gives the id 0 and the three calls after it pass
        // without a throw, while asking for a value throws.
        QCOMPARE(current.listen([] {}), 0);
        current.unlisten(id);
        current.invalidate();
        invalidate(first);
    }

    void watchSharedRebuildsTheWatcher()
    {
        const Provider<std::shared_ptr<Tracked>> holder(QStringLiteral("holder"),
                                                        [](ProviderRef& ref) { return ref.watchShared(first); });
        ProviderContainer container;
        // A copy of the shared pointer keeps the old Tracked alive, so the rebuilt one cannot land
        // at the same address and make the last check fail.
        std::shared_ptr<Tracked> before = container.read(holder);
        container.invalidate(first);
        QVERIFY(!container.exists(holder));
        QVERIFY(container.read(holder) != before);
    }

    void disposesInReverseOrderOfCreation()
    {
        {
            ProviderContainer container;
            container.read(second); // builds first, then second
            container.read(counter);
        }
        // A watcher goes before the value it was built from. counter was built last but is an int,
        // so it leaves no event.
        QCOMPARE(g_events, (std::vector<QString>{"dispose second", "dispose first"}));
    }

    // A value's lifetime ends when it is disposed, though a holder keeps it.
    void aValuesLifetimeEndsAtItsDisposal()
    {
        const Provider<Lifetime> owned(QStringLiteral("owned"), [](ProviderRef& ref) { return ref.lifetime(); });
        ProviderContainer container;
        const std::shared_ptr<Lifetime> held = container.readShared(owned);
        QVERIFY(*held);
        container.invalidate(owned);
        // `held` keeps the object readable, so what changes here is its state: it turned false
        // when the value was dropped.
        QVERIFY(!*held);
        QVERIFY(container.read(owned));
    }

    void overridesReplaceFactories()
    {
        // A family override replaces the factory for its members, so greeting(3) runs the new one
        // with 3 and gives "hi 3".
        ProviderContainer container({counter.overrideWithValue(7), greeting.overrideWith([](ProviderRef&, int n) {
                                         return QStringLiteral("hi %1").arg(n);
                                     })});
        QCOMPARE(container.read(counter), 7);
        QCOMPARE(container.read(greeting(3)), QStringLiteral("hi 3"));
    }

    void holesAreToldFromWorkingValues_data()
    {
        QTest::addColumn<const ProviderBase*>("provider");
        QTest::addColumn<bool>("hole");
        QTest::newRow("null port") << static_cast<const ProviderBase*>(&nullPort) << true;
        QTest::newRow("inert port") << static_cast<const ProviderBase*>(&inertPort) << true;
        QTest::newRow("working port") << static_cast<const ProviderBase*>(&workingPort) << false;
        QTest::newRow("empty slot") << static_cast<const ProviderBase*>(&emptySlot) << true;
        QTest::newRow("inert port in a slot") << static_cast<const ProviderBase*>(&inertSlot) << true;
        QTest::newRow("empty callable") << static_cast<const ProviderBase*>(&emptyCallable) << true;
        QTest::newRow("callable") << static_cast<const ProviderBase*>(&callable) << false;
        QTest::newRow("plain value") << static_cast<const ProviderBase*>(&counter) << false;
    }
    void holesAreToldFromWorkingValues()
    {
        QFETCH(const ProviderBase*, provider);
        QFETCH(bool, hole);
        ProviderContainer container;
        QCOMPARE(container.leavesHole(*provider), hole);
    }

    // The constants are listed while they live; a family's members are not.
    void constantsAreListed()
    {
        // Makes the member first, so that the zero below is not merely that of a member not yet
        // made.
        greeting(9);
        const auto listed = [](const ProviderBase* provider) {
            return std::ranges::count(ProviderBase::constants(), provider);
        };
        QCOMPARE(listed(&counter), 1);
        QCOMPARE(listed(&greeting(9)), 0);
        const ProviderBase* gone = nullptr;
        {
            const Provider<int> local(QStringLiteral("local"), [](ProviderRef&) { return 1; });
            gone = &local;
            QCOMPARE(listed(gone), 1);
        }
        QCOMPARE(listed(gone), 0);
    }

    void familiesKeyByArgument()
    {
        ProviderContainer container;
        QCOMPARE(container.read(greeting(1)), QStringLiteral("hello 1"));
        QCOMPARE(container.read(greeting(2)), QStringLiteral("hello 2"));
        // Equal arguments give the same member object, not two alike; its name is the family's and
        // leaves the argument out.
        QCOMPARE(&greeting(1), &greeting(1));
        QCOMPARE(greeting(2).name(), QStringLiteral("greeting"));
    }

    void failingProviderTellsObserverAndIsRetried()
    {
        RecordingObserver observer;
        ProviderContainer container({}, &observer);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, container.read(failing));
        QCOMPARE(observer.failures, std::vector<QString>{"failing"});
        // The clean-up ran once though no value came about.
        QCOMPARE(g_events, std::vector<QString>{"cleanup failing"});
        QVERIFY(!container.exists(failing));
        // A failure is not remembered: the second read runs the factory again and tells the
        // observer again, which makes two entries.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, container.read(failing));
        QCOMPARE(observer.failures.size(), size_t(2));
    }

    void cycleIsAnError()
    {
        ProviderContainer container;
        // The cycle ends in an exception instead of endless recursion.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, container.read(selfCycle));
    }

    void invalidationRebuildsWatchers()
    {
        ProviderContainer container;
        container.read(second);
        int told = 0;
        container.listen(second, [&] { ++told; });
        container.invalidate(first);
        // The listener is on second, yet a change of first reaches it through the watch, and once,
        // not once per dropped value.
        QCOMPARE(told, 1);
        QVERIFY(!container.exists(second));
        QCOMPARE(g_events, (std::vector<QString>{"dispose second", "dispose first"}));
        container.read(second);
        // first and second were each built twice: 2 before the invalidation and 2 after it.
        QCOMPARE(g_created, 4);
    }

    // Several values dropped as one change: a listener whose owner went with
    // the change is not told, and the listeners left are told only once
    // every value of the change is gone.
    void oneChangeOfSeveralValuesTellsTheListenersLeft()
    {
        // init() leaves this counter alone, so it is set to zero here.
        g_ownerTold = 0;
        ProviderContainer container;
        container.read(counter);
        container.read(listeningOwner);
        container.read(second);
        int told = 0;
        bool allGoneWhenTold = false;
        container.listen(second, [&] {
            ++told;
            allGoneWhenTold = !container.exists(first) && !container.exists(counter) && !container.exists(listeningOwner);
        });
        // second is not named here but goes too, as it watches first; that is why its listener is
        // told.
        container.invalidate({&counter, &first, &listeningOwner});
        // listeningOwner stopped listening in its own clean-up during the change, so the going of
        // counter does not reach it.
        QCOMPARE(g_ownerTold, 0);
        QCOMPARE(told, 1);
        QVERIFY(allGoneWhenTold);

        container.read(listeningOwner);
        container.read(counter);
        // Now counter goes alone while the rebuilt owner still lives, so the owner's fresh
        // listening is told once.
        container.invalidate(counter);
        QCOMPARE(g_ownerTold, 1);
    }
};

KORVEL_TEST_CLASS(ProviderContainerTest);
#include "tst_provider_container.moc"
