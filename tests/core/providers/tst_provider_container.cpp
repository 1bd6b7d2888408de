#include "core/providers/provider_container.h"
#include "support/test_registry.h"

#include <QTest>
#include <stdexcept>

using namespace korvel;

namespace {

std::vector<QString> g_events;
int g_created = 0;

struct Tracked {
    explicit Tracked(QString n)
        : name(std::move(n))
    {
        ++g_created;
    }
    ~Tracked() { g_events.push_back(QStringLiteral("dispose ") + name); }
    QString name;
};

const Provider<Tracked> first(QStringLiteral("first"), [](ProviderRef&) { return std::make_unique<Tracked>("first"); });
const Provider<Tracked> second(QStringLiteral("second"), [](ProviderRef& ref) {
    ref.watch(first);
    return std::make_unique<Tracked>("second");
});
const Provider<int> counter(QStringLiteral("counter"), [](ProviderRef&) { return 41; });
const Provider<int> failing(QStringLiteral("failing"), [](ProviderRef& ref) -> int {
    ref.onDispose([] { g_events.push_back(QStringLiteral("cleanup failing")); });
    throw std::runtime_error("cannot build");
});
const ProviderFamily<QString, int> greeting(QStringLiteral("greeting"), [](ProviderRef&, int n) {
    return QStringLiteral("hello %1").arg(n);
});
const Provider<int> selfCycle(QStringLiteral("selfCycle"), [](ProviderRef& ref) -> int { return ref.read(selfCycle); });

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
        QCOMPARE(g_created, 0);
        Tracked& a = container.read(first);
        Tracked& b = container.read(first);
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
        QVERIFY(g_events.empty());
        std::shared_ptr<Tracked> rebuilt = container.readShared(first);
        QVERIFY(rebuilt != held);
        QCOMPARE(g_created, 2);
        held.reset();
        QCOMPARE(g_events, std::vector<QString>{QStringLiteral("dispose first")});
    }

    void watchSharedRebuildsTheWatcher()
    {
        const Provider<std::shared_ptr<Tracked>> holder(QStringLiteral("holder"),
                                                        [](ProviderRef& ref) { return ref.watchShared(first); });
        ProviderContainer container;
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
        QCOMPARE(g_events, (std::vector<QString>{"dispose second", "dispose first"}));
    }

    void overridesReplaceFactories()
    {
        ProviderContainer container({counter.overrideWithValue(7), greeting.overrideWith([](ProviderRef&, int n) {
                                         return QStringLiteral("hi %1").arg(n);
                                     })});
        QCOMPARE(container.read(counter), 7);
        QCOMPARE(container.read(greeting(3)), QStringLiteral("hi 3"));
    }

    void familiesKeyByArgument()
    {
        ProviderContainer container;
        QCOMPARE(container.read(greeting(1)), QStringLiteral("hello 1"));
        QCOMPARE(container.read(greeting(2)), QStringLiteral("hello 2"));
        QCOMPARE(&greeting(1), &greeting(1));
        QCOMPARE(greeting(2).name(), QStringLiteral("greeting"));
    }

    void failingProviderTellsObserverAndIsRetried()
    {
        RecordingObserver observer;
        ProviderContainer container({}, &observer);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, container.read(failing));
        QCOMPARE(observer.failures, std::vector<QString>{"failing"});
        QCOMPARE(g_events, std::vector<QString>{"cleanup failing"});
        QVERIFY(!container.exists(failing));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, container.read(failing));
        QCOMPARE(observer.failures.size(), size_t(2));
    }

    void cycleIsAnError()
    {
        ProviderContainer container;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, container.read(selfCycle));
    }

    void invalidationRebuildsWatchers()
    {
        ProviderContainer container;
        container.read(second);
        int told = 0;
        container.listen(second, [&] { ++told; });
        container.invalidate(first);
        QCOMPARE(told, 1);
        QVERIFY(!container.exists(second));
        QCOMPARE(g_events, (std::vector<QString>{"dispose second", "dispose first"}));
        container.read(second);
        QCOMPARE(g_created, 4);
    }
};

KORVEL_TEST_CLASS(ProviderContainerTest);
#include "tst_provider_container.moc"
