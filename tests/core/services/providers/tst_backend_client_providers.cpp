/*
 * Checks that the container builds the backend client from its overridden seams, keeps it between
 * reads and rebuilds it when a seam is invalidated. A counter in the credential store factory
 * shows when the container builds anew.
 */
#include "core/network/backend_client.h"
#include "core/network/backend_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/diagnostics/backend_error_reporter.h"
#include "core/services/providers/backend_client_providers.h"
#include "network_test_doubles.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

class BackendClientProvidersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clientIsBuiltFromTheSeamsAndRebuiltWithTheStore()
    {
        int stores = 0;
        // The factory captures the counter by reference, so stores has to be declared before the
        // container and outlive it.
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
        // Invalidating the store must also drop the client built on it: the next read of the
        // client runs the factory a second time.
        container.invalidate(secureCredentialStoreProvider);
        BackendClient* second = &container.read(backendClientProvider);
        QCOMPARE(stores, 2);
        // The two addresses are not compared, since a new client may be placed where the old one
        // was.
        QVERIFY(second != nullptr);
        container.dispose();
    }

    // The client needs the process's seams; the reporter needs none and is
    // the real one, not a stand-in that drops every report.
    void theClientNeedsItsSeamsAndTheReporterIsTheRealOne()
    {
        ProviderContainer container;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, container.read(backendClientProvider));
        // The cast gives null for any other reporter type, which fails the check.
        QVERIFY(dynamic_cast<BackendErrorReporter*>(&container.read(errorReporterServiceProvider)));
        container.dispose();
    }
};

KORVEL_TEST_CLASS(BackendClientProvidersTest);
#include "tst_backend_client_providers.moc"
