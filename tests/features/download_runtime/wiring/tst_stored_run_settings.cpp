/*
 * Checks that run settings are read live, both from a StoredRunSettings built by hand over a
 * SettingsStore and from the one the container provides. In each test the reader is created once
 * and asked again after something beneath it changed. Proxy, slot limit and postprocessor
 * arguments come from the store and show right after setSettings(). The quality fallback comes
 * from its own provider, which is invalidated after the preference is written.
 */
#include "../../../core/storage/preferences/memory_store_fixture.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/download_runtime/data/run_sources/stored_run_settings.h"
#include "features/download_runtime/wiring/download_run_service_providers.h"
#include "features/download_runtime/wiring/run_settings_provider.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/domain/settings_store.h"
#include "features/settings/wiring/settings_store_providers.h"
#include "support/task_wait.h"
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
        const StoredRunSettings stored(store, CurrentValue(container, qualityFallbackEnabledProvider));
        QCOMPARE(stored.proxyAddress(), std::optional<QString>());
        QCOMPARE(stored.slotLimit(), 3);
        QCOMPARE(stored.postprocessorArguments(), QString());

        SettingsState settings = store->settings();
        settings.proxyUrl = QStringLiteral("http://127.0.0.1:8080");
        // The list is filled as well to show that proxyAddress() gives the single proxyUrl and not
        // an entry of the rotation.
        settings.proxyList = {QStringLiteral("http://127.0.0.1:3128")};
        settings.maxConcurrentDownloads = 7;
        settings.customPostprocessorArgs = QStringLiteral("-metadata comment=kept");
        store->setSettings(settings);
        QCOMPARE(stored.proxyAddress(), std::optional<QString>(QStringLiteral("http://127.0.0.1:8080")));
        QCOMPARE(stored.slotLimit(), 7);
        QCOMPARE(stored.postprocessorArguments(), QStringLiteral("-metadata comment=kept"));

        // Beyond both ends of the range: 40 is read as 10, and 0 is read as 1, so a run is never
        // left without a slot.
        settings.maxConcurrentDownloads = 40;
        store->setSettings(settings);
        QCOMPARE(stored.slotLimit(), 10);
        settings.maxConcurrentDownloads = 0;
        store->setSettings(settings);
        QCOMPARE(stored.slotLimit(), 1);
    }

    // Once the store is gone the reads give the defaults; a process that
    // never opened its preferences keeps the quality fallback on.
    void aGoneStoreGivesTheDefaults() {
        // No overrides at all, so no preferences are supplied to this container. The fallback
        // switch must still answer, and answer true.
        ProviderContainer container;
        auto store = std::make_shared<SettingsStore>();
        const StoredRunSettings stored(store, CurrentValue(container, qualityFallbackEnabledProvider));
        // Lets go of the test's own pointer to the store while the reader lives on. The defaults
        // expected below equal what the first test reads over empty preferences (3 slots, no
        // proxy, empty arguments), so a changed default has to be changed in both tests.
        store.reset();
        QCOMPARE(stored.slotLimit(), 3);
        QCOMPARE(stored.proxyAddress(), std::optional<QString>());
        QCOMPARE(stored.postprocessorArguments(), QString());
        QVERIFY(stored.qualityFallbackEnabled());
    }

    // The process's run settings follow the quality fallback switch: on
    // while it is unset, then whatever was stored once its readers were told.
    void theRunSettingsFollowTheQualityFallbackSwitch() {
        MemoryStore preferences = makeMemoryStore();
        ProviderContainer container{{sharedPreferencesProvider.overrideWithShared(preferences.store)}};
        // This one object is kept through both invalidations, so it has to look the switch up
        // again instead of remembering the value it first saw.
        const std::shared_ptr<RunSettings> settings = container.readShared(downloadRunSettingsProvider);
        QVERIFY(settings->qualityFallbackEnabled());

        // The write is awaited before the invalidation. In the other order the provider could be
        // read again while the old value was still stored, and keep it.
        QVERIFY(waitTask(preferences.store->setBool(Settings::qualityFallbackEnabled.key, false)));
        container.invalidate(qualityFallbackEnabledProvider);
        QVERIFY(!settings->qualityFallbackEnabled());

        QVERIFY(waitTask(preferences.store->setBool(Settings::qualityFallbackEnabled.key, true)));
        container.invalidate(qualityFallbackEnabledProvider);
        QVERIFY(settings->qualityFallbackEnabled());
    }
};

KORVEL_TEST_CLASS(StoredRunSettingsTest);
#include "tst_stored_run_settings.moc"
