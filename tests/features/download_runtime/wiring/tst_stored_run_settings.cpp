#include "../../../core/storage/preferences/memory_store_fixture.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/download_runtime/data/run_sources/stored_run_settings.h"
#include "features/settings/domain/settings_store.h"
#include "features/settings/wiring/settings_store_providers.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

class StoredRunSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A process with stored preferences and no settings screen: each read
    // takes what the store holds then, the slot limit kept within 1 to 10.
    void eachReadTakesTheStoreAsItIsThen() {
        MemoryStore preferences = makeMemoryStore();
        ProviderContainer container{{sharedPreferencesProvider.overrideWithShared(preferences.store)}};
        const std::shared_ptr<SettingsStore> store = container.readShared(settingsStoreProvider);
        const StoredRunSettings stored(store);
        QCOMPARE(stored.proxyAddress(), std::optional<QString>());
        QCOMPARE(stored.slotLimit(), 3);
        QCOMPARE(stored.postprocessorArguments(), QString());

        SettingsState settings = store->settings();
        settings.proxyUrl = QStringLiteral("http://127.0.0.1:8080");
        settings.proxyList = {QStringLiteral("http://127.0.0.1:3128")};
        settings.maxConcurrentDownloads = 7;
        settings.customPostprocessorArgs = QStringLiteral("-metadata comment=kept");
        store->setSettings(settings);
        QCOMPARE(stored.proxyAddress(), std::optional<QString>(QStringLiteral("http://127.0.0.1:8080")));
        QCOMPARE(stored.slotLimit(), 7);
        QCOMPARE(stored.postprocessorArguments(), QStringLiteral("-metadata comment=kept"));

        settings.maxConcurrentDownloads = 40;
        store->setSettings(settings);
        QCOMPARE(stored.slotLimit(), 10);
        settings.maxConcurrentDownloads = 0;
        store->setSettings(settings);
        QCOMPARE(stored.slotLimit(), 1);
    }

    // Once the store is gone the reads give the defaults.
    void aGoneStoreGivesTheDefaults() {
        auto store = std::make_shared<SettingsStore>();
        const StoredRunSettings stored(store);
        store.reset();
        QCOMPARE(stored.slotLimit(), 3);
        QCOMPARE(stored.proxyAddress(), std::optional<QString>());
        QCOMPARE(stored.postprocessorArguments(), QString());
    }
};

KORVEL_TEST_CLASS(StoredRunSettingsTest);
#include "tst_stored_run_settings.moc"
