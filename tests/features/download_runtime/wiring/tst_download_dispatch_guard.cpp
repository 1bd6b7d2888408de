/*
 * Asks the dispatch guard, taken from a container, whether a download may start under a stored
 * Wi-Fi-only switch and a fixed connection. Each row writes the switch to in-memory preferences,
 * overrides the network probe, reads the guard and compares its awaited answer.
 */
#include "../../../core/storage/preferences/memory_store_fixture.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/download_runtime/data/download_store/download_network_probe.h"
#include "features/download_runtime/domain/runtime/dispatch_policies.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/settings/domain/settings_catalog.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// A network whose connection is Wi-Fi or not, as the test says.
class FixedNetwork final : public DownloadNetworkProbe {
public:
    explicit FixedNetwork(bool wifi)
        : m_wifi(wifi) {}
    QCoro::Task<bool> isWifi() override { co_return m_wifi; }
    // Reachability and link are constantly true, so a refusal can come only from the Wi-Fi answer
    // combined with the stored mode.
    QCoro::Task<bool> isInternetReachable() override { co_return true; }
    QCoro::Task<bool> hasLink() override { co_return true; }

private:
    bool m_wifi;
};

} // namespace

// The queue's dispatch guard as the container builds it: Wi-Fi-only mode
// from the stored settings, the connection from the network probe.
class DownloadDispatchGuardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wifiOnlyModeHoldsDispatchOffWifi_data() {
        QTest::addColumn<bool>("wifiOnly");
        QTest::addColumn<bool>("onWifi");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("mode off, off Wi-Fi") << false << false << true;
        QTest::newRow("mode on, on Wi-Fi") << true << true << true;
        // The one refusal. The first row has the same connection with the mode off and is allowed,
        // so being off Wi-Fi is not enough by itself to hold a download back.
        QTest::newRow("mode on, off Wi-Fi") << true << false << false;
    }
    void wifiOnlyModeHoldsDispatchOffWifi() {
        QFETCH(bool, wifiOnly);
        QFETCH(bool, onWifi);
        QFETCH(bool, allowed);
        MemoryStore preferences = makeMemoryStore();
        // The write is awaited before the container and guard exist, so the guard's first look at
        // the settings already finds the value. Taking the key from the catalog keeps the test on
        // the same entry the settings use.
        QVERIFY(waitTask(preferences.store->setBool(Settings::wifiOnlyMode.key, wifiOnly)));
        ProviderContainer container{{
            sharedPreferencesProvider.overrideWithShared(preferences.store),
            downloadNetworkProbeProvider.overrideWithShared(std::make_shared<FixedNetwork>(onWifi)),
        }};
        const auto guard = container.readShared(downloadDispatchGuardProvider);
        QCOMPARE(waitTask(guard->allowsDispatch()), allowed);
    }
};

KORVEL_TEST_CLASS(DownloadDispatchGuardTest);
#include "tst_download_dispatch_guard.moc"
