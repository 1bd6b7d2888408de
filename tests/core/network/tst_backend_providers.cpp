#include "core/network/backend_providers.h"
#include "core/providers/provider_container.h"
#include "network_test_doubles.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

class BackendProvidersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clientIsBuiltFromTheSeamsAndRebuiltWithTheStore()
    {
        int stores = 0;
        ProviderContainer container({
            secureCredentialStoreProvider.overrideWith([&](ProviderRef&) -> std::shared_ptr<CredentialStore> {
                ++stores;
                return std::make_shared<MemoryCredentialStore>();
            }),
            networkMonitorServiceProvider.overrideWithShared(std::make_shared<FixedNetworkMonitor>()),
            deviceIdentityProvider.overrideWithValue(DeviceIdentity{}),
        });
        BackendClient* first = &container.read(backendClientProvider);
        QCOMPARE(&container.read(backendClientProvider), first);
        QCOMPARE(stores, 1);
        container.invalidate(secureCredentialStoreProvider);
        BackendClient* second = &container.read(backendClientProvider);
        QCOMPARE(stores, 2);
        QVERIFY(second != nullptr);
        container.dispose();
    }

    void seamsMustBeOverridden()
    {
        ProviderContainer container;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, container.read(backendClientProvider));
        QVERIFY(dynamic_cast<NoOpErrorReporter*>(&container.read(errorReporterServiceProvider)));
        QCOMPARE(container.read(backendEndpointProvider).baseUrl(), u"https://api.korvel.app/api/v1"_s);
    }

    void stateHoldersStartEmptyAndPublishReplacements()
    {
        ProviderContainer container;
        auto& flags = container.read(featureFlagsProvider);
        QVERIFY(flags.state().isEmpty());
        QVERIFY(!container.read(appUpdateProvider).state());
        QSignalSpy spy(&flags, &StateNotifierBase::stateChanged);
        flags.set({FeatureFlagResponse{u"engine_native_hash_off"_s, true}});
        flags.set({FeatureFlagResponse{u"engine_native_hash_off"_s, true}});
        QCOMPARE(spy.count(), 1);
        auto& dismissed = container.read(dismissedAnnouncementIdsProvider);
        dismissed.set({u"a1"_s});
        QVERIFY(dismissed.state().contains(u"a1"_s));
    }
};

KORVEL_TEST_CLASS(BackendProvidersTest);
#include "tst_backend_providers.moc"
