#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/backend/telemetry_policy.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "core/storage/preferences/preference_store.h"
#include "features/settings/data/stored_active_preset.h"
#include "features/settings/data/telemetry_consent_store.h"
#include "features/settings/domain/builtin_presets.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/domain/settings_screen_writes.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/platform_preferences_notifier.h"
#include "features/settings/presentation/settings_notifier.h"
#include "core/network/proxy_url.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/wiring/settings_repository_providers.h"
#include "features/settings/presentation/settings_section.h"
#include "features/settings/wiring/speed_limit_resolver.h"
#include "features/settings/presentation/telemetry_switches_notifier.h"
#include "features/settings/wiring/settings_store_providers.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>
#include <qcorofuture.h>

using namespace korvel;
using namespace korvel::test;
namespace K = Settings;

namespace {
std::unique_ptr<ActivePresetController> restore(const MemoryStore& m) {
    return ActivePresetController::restore(std::make_shared<SettingsStore>(),
                                           std::make_shared<StoredActivePresetKeys>(m.store),
                                           canonicalBuiltinPresets());
}

ProviderContainer containerOver(const MemoryStore& m, const QString& folder) {
    return ProviderContainer({sharedPreferencesProvider.overrideWithShared(m.store),
                              firstLaunchFolderProvider.overrideWithValue([folder] { return folder; })});
}
SettingsNotifier& loadedSettings(ProviderContainer& container) {
    SettingsNotifier& settings = container.read(settingsProvider);
    QFuture<void> loaded = settings.initialized();
    QCoro::waitFor([](QFuture<void> done) -> QCoro::Task<> { co_await done; }(loaded));
    return settings;
}
} // namespace

class PresetsAndProvidersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void speedLimitFollowsQuietHoursAndTheLocalClock() {
        auto m = makeMemoryStore();
        QVERIFY(QCoro::waitFor(m.store->setBool(K::quietHoursEnabled, true)));
        QVERIFY(QCoro::waitFor(m.store->setInt(K::quietHoursStart, 22 * 60)));
        QVERIFY(QCoro::waitFor(m.store->setInt(K::quietHoursEnd, 6 * 60)));
        QVERIFY(QCoro::waitFor(m.store->setInt(K::quietHoursBandwidthKbps, 500)));
        auto clock = std::make_shared<ManualClock>(fromDateTime(QDateTime(QDate(2026, 5, 1), QTime(23, 0))));
        QTemporaryDir dir;
        ProviderContainer container(
            {sharedPreferencesProvider.overrideWithShared(m.store),
             firstLaunchFolderProvider.overrideWithValue([p = dir.path()] { return p; }),
             clockProvider.overrideWithShared(clock)});
        QTRY_COMPARE(resolveSpeedLimitBytesFor(container), std::optional<qint64>(500 * 1024));
        clock->set(fromDateTime(QDateTime(QDate(2026, 5, 1), QTime(12, 0))));
        QCOMPARE(resolveSpeedLimitBytesFor(container), std::nullopt);
    }

    void firstStartUsesTheDefaultPresetForThisMachine() {
        auto m = makeMemoryStore();
        auto controller = restore(m);
        const ActivePresetState& s = controller->state();
        QCOMPARE(s.activePresetId, QStringLiteral("1080p_mp4"));
        QCOMPARE(s.currentConfig.videoCodec, QStringLiteral("auto"));
        QVERIFY(s.currentConfig.playbackTarget == PlaybackPlatformTarget::windows);
        QVERIFY(!s.isModified() && !s.useManualMode);
        QCOMPARE(m.backend->saves(), 0);
    }

    void storedIdAndCorruptWorkingCopy() {
        auto m = makeMemoryStore({{K::activePresetId, text("4k_max")}, {K::currentConfig, text("[1, 2]")}});
        auto controller = restore(m);
        QCOMPARE(controller->state().activePreset.maxResolution, 2160);
        QCOMPARE(controller->state().activePreset.videoCodec, QStringLiteral("auto"));
        QVERIFY(controller->state().currentConfig.toJson() == controller->state().activePreset.toJson());
    }

    void mediaTypeSwitchesRememberEachSide() {
        auto m = makeMemoryStore({{K::activePresetId, text("1080p_mp4")}});
        auto controller = restore(m);
        QCoro::waitFor(controller->setContainerFormat(QStringLiteral("mkv")));
        QCoro::waitFor(controller->setMediaType(true));
        QCOMPARE(controller->state().currentConfig.containerFormat, QStringLiteral("mp3"));
        QCOMPARE(controller->state().currentConfig.audioBitrate, 128);
        QVERIFY(controller->state().currentConfig.audioQualityIntent == AudioQualityIntent::explicitBitrate);
        QCoro::waitFor(controller->setMediaType(false));
        QCOMPARE(controller->state().currentConfig.containerFormat, QStringLiteral("mkv"));
        QCOMPARE(controller->state().currentConfig.maxResolution, 1080);
        QVERIFY(controller->state().isModified());
        QCoro::waitFor(controller->setPlaybackTarget(PlaybackPlatformTarget::ios));
        QCOMPARE(controller->state().currentConfig.containerFormat, QStringLiteral("mp4"));
        const auto stored = Json::parse(m.store->getString(K::currentConfig)->toStdString());
        QCOMPARE(stored["playbackTarget"].get<std::string>(), std::string("ios"));
    }

    void refusedWorkingCopyIsTakenBack() {
        auto m = makeMemoryStore({{K::activePresetId, text("1080p_mp4")}});
        auto controller = restore(m);
        m.backend->setRefuseWrites(true);
        QVERIFY(failureOf(controller->setContainerFormat(QStringLiteral("webm"))));
        QCOMPARE(controller->state().currentConfig.containerFormat, QStringLiteral("mp4"));
        QVERIFY(failureOf(controller->setManualMode(true)));
        QVERIFY(!controller->state().useManualMode);
    }

    // The preferences file writes on a worker: each change and the media
    // type switch wait for their write to land, then read back from the file.
    void changesWaitForTheFileWrite() {
        QTemporaryDir dir;
        const auto store = QCoro::waitFor(PreferenceStore::openInFolder(dir.path()));
        auto controller = ActivePresetController::restore(
            std::make_shared<SettingsStore>(), std::make_shared<StoredActivePresetKeys>(store), canonicalBuiltinPresets());
        FormatPresetExtended config = controller->state().currentConfig;
        config.saveLocation = dir.filePath(QStringLiteral("chosen"));
        QCoro::waitFor(controller->updateConfig(config));
        QCoro::waitFor(controller->setManualMode(true));
        const auto reopened = QCoro::waitFor(PreferenceStore::openInFolder(dir.path()));
        const auto stored =
            Json::parse(reopened->getString(K::currentConfig).value_or(QString()).toStdString());
        QCOMPARE(stored["saveLocation"].get<std::string>(), config.saveLocation->toStdString());
        QCOMPARE(reopened->getBool(K::useManualMode), std::optional<bool>(true));
    }

    void transientControllerNeverWrites() {
        auto m = makeMemoryStore();
        const auto held = std::make_shared<SettingsStore>();
        auto persisting = ActivePresetController::restore(held, std::make_shared<StoredActivePresetKeys>(m.store),
                                                          canonicalBuiltinPresets());
        auto controller = ActivePresetController::transient(defaultBuiltinPreset());
        QCoro::waitFor(controller->setContainerFormat(QStringLiteral("webm")));
        QCoro::waitFor(controller->setManualMode(true));
        QCOMPARE(m.backend->saves(), 0);
        FormatPresetExtended renamed = controller->state().activePreset;
        renamed.name = QStringLiteral("other");
        renamed.platformScope = QStringLiteral("youtube");
        QCoro::waitFor(controller->updateConfig(renamed));
        QVERIFY(!controller->state().isModified());
        // Its edits stay its own: the process's active preset is untouched.
        QCOMPARE(held->activePreset().currentConfig.containerFormat, QStringLiteral("mp4"));
        QVERIFY(!held->activePreset().useManualMode);
        QCOMPARE(persisting->state().currentConfig.containerFormat, QStringLiteral("mp4"));
    }

    void deletedActivePresetFallsBack() {
        auto m = makeMemoryStore({{K::activePresetId, text("4k_max")}, {K::currentConfig, text("{}")}});
        auto controller = restore(m);
        QList<FormatPresetExtended> without = canonicalBuiltinPresets();
        without.removeAt(4);
        controller->onPresetListChanged(without);
        QCOMPARE(controller->state().activePresetId, QStringLiteral("1080p_mp4"));
        QCoreApplication::processEvents();
        QCOMPARE(m.store->getString(K::activePresetId), QStringLiteral("1080p_mp4"));
        QVERIFY(!m.store->containsKey(K::currentConfig));
    }

    void platformPreferencesKeepOnePerSite() {
        QTemporaryDir dir;
        auto m = makeMemoryStore();
        ProviderContainer container = containerOver(m, dir.path());
        auto& notifier = container.read(platformPreferencesProvider);
        QVERIFY(!notifier.getPreference(VideoPlatform::youtube));
        PlatformQualityPreference request;
        request.platform = VideoPlatform::youtube;
        request.qualityText = QStringLiteral("720p");
        QCoro::waitFor(notifier.savePreference(request));
        request.qualityText = QStringLiteral("1080p");
        QCoro::waitFor(notifier.savePreference(request));
        request.qualityIntent = DownloadQualityIntent::technicalStream;
        request.qualityText = QStringLiteral("hls");
        QCoro::waitFor(notifier.savePreference(request));
        QCOMPARE(notifier.state().preferences.size(), size_t(1));
        QCOMPARE(notifier.getPreference(VideoPlatform::youtube)->qualityText, QStringLiteral("1080p"));
        const Json stored = Json::parse(m.store->getString(K::platformPreferences)->toStdString());
        QCOMPARE(stored.size(), size_t(1));
    }

    // A download's screen writes go through the settings notifier the
    // container holds at each write, and through the platform preferences
    // view while it lives; a refused folder answers false.
    void screenWritesFollowTheNotifiersAsTheyAreNow() {
        QTemporaryDir dir;
        auto m = makeMemoryStore();
        ProviderContainer container = containerOver(m, dir.path());
        loadedSettings(container);
        const std::shared_ptr<SettingsScreenWrites> writes = settingsScreenWrites(container);

        QVERIFY(QCoro::waitFor(writes->saveDownloadFolder(QStringLiteral("/first"))));
        container.invalidate(settingsProvider);
        SettingsNotifier& rebuilt = loadedSettings(container);
        QVERIFY(QCoro::waitFor(writes->saveDownloadFolder(QStringLiteral("/second"))));
        QCOMPARE(rebuilt.state().downloadPath, QStringLiteral("/second"));
        m.backend->setRefuseWrites(true);
        QVERIFY(!QCoro::waitFor(writes->saveDownloadFolder(QStringLiteral("/refused"))));
        QCOMPARE(rebuilt.state().downloadPath, QStringLiteral("/second"));
        m.backend->setRefuseWrites(false);

        PlatformQualityPreference choice;
        choice.platform = VideoPlatform::youtube;
        choice.qualityText = QStringLiteral("720p");
        QCoro::waitFor(writes->savePlatformPreference(choice));
        QCOMPARE(container.read(platformPreferencesProvider).getPreference(VideoPlatform::youtube)->qualityText,
                 QStringLiteral("720p"));
        container.invalidate(platformPreferencesProvider);
        choice.qualityText = QStringLiteral("1080p");
        QCoro::waitFor(writes->savePlatformPreference(choice));
        QCOMPARE(container.read(platformPreferencesProvider).getPreference(VideoPlatform::youtube)->qualityText,
                 QStringLiteral("720p"));
    }

    void fieldProvidersFollowTheSettings() {
        QTemporaryDir dir;
        auto m = makeMemoryStore();
        ProviderContainer container = containerOver(m, dir.path());
        SettingsNotifier& settings = loadedSettings(container);
        QCOMPARE(container.read(downloadPathProvider), dir.path());
        QCoro::waitFor(settings.set(K::themeMode, ThemeMode::dark));
        QVERIFY(container.read(themeModeProvider) == ThemeMode::dark);
        QCoro::waitFor(settings.set(K::usePlatformSubfolders, !settings.state().usePlatformSubfolders));
        QVERIFY(!container.read(usePlatformSubfoldersProvider));
    }

    void fieldProvidersRebuildOnlyWhenTheirValueChanges() {
        QTemporaryDir dir;
        auto m = makeMemoryStore();
        ProviderContainer container = containerOver(m, dir.path());
        SettingsNotifier& settings = loadedSettings(container);
        container.read(downloadPathProvider);
        container.read(themeModeProvider);
        int pathDropped = 0;
        int themeDropped = 0;
        container.listen(downloadPathProvider, [&pathDropped] { ++pathDropped; });
        container.listen(themeModeProvider, [&themeDropped] { ++themeDropped; });
        QCoro::waitFor(settings.set(K::forceRemux, !settings.state().forceRemux));
        QCoro::waitFor(settings.set(K::themeMode, ThemeMode::dark));
        QCOMPARE(pathDropped, 0);
        QCOMPARE(themeDropped, 1);
        QVERIFY(container.read(themeModeProvider) == ThemeMode::dark);
        QCOMPARE(container.read(downloadPathProvider), dir.path());
    }

    // Every reader of the proxy (the download road, a following check, a
    // search, a capture) holds the one source over the store the notifier
    // writes through: a proxy changed in the settings, also by a notifier
    // rebuilt since, is the next one used, and a rotation list is one
    // rotation whoever asks.
    void theStoredProxyFollowsTheSettingsScreen() {
        QTemporaryDir dir;
        auto m = makeMemoryStore();
        ProviderContainer container = containerOver(m, dir.path());
        SettingsNotifier& settings = loadedSettings(container);
        const std::shared_ptr<ProxySource> proxy = container.readShared(proxySnapshotResolverProvider);
        QCOMPARE(proxy->current(), std::nullopt);
        QVERIFY(QCoro::waitFor(settings.set(K::proxyUrl, QStringLiteral("http://127.0.0.1:3128"))));
        QCOMPARE(proxy->current(), std::optional(QStringLiteral("http://127.0.0.1:3128")));
        container.invalidate(settingsLocalDatasourceProvider);
        SettingsNotifier& rebuilt = loadedSettings(container);
        QVERIFY(QCoro::waitFor(rebuilt.set(K::proxyUrl, QStringLiteral("socks5://127.0.0.1:1080"))));
        QCOMPARE(proxy->current(), std::optional(QStringLiteral("socks5://127.0.0.1:1080")));

        const QStringList rotation{QStringLiteral("http://127.0.0.1:3001"), QStringLiteral("http://127.0.0.1:3002")};
        QVERIFY(QCoro::waitFor(rebuilt.set(K::proxyList, rotation)));
        const std::shared_ptr<ProxySource> another = container.readShared(proxySnapshotResolverProvider);
        QCOMPARE(proxy->current(), std::optional(rotation.at(0)));
        QCOMPARE(another->current(), std::optional(rotation.at(1)));
        QCOMPARE(proxy->current(), std::optional(rotation.at(0)));
    }

    void notifierHeldPastInvalidationKeepsItsServices() {
        QTemporaryDir dir;
        auto m = makeMemoryStore();
        ProviderContainer container = containerOver(m, dir.path());
        // What QML or a coroutine holds outlives the container's own copy.
        const std::shared_ptr<SettingsNotifier> held = container.readShared(settingsProvider);
        QFuture<void> loaded = held->initialized();
        QCoro::waitFor([](QFuture<void> done) -> QCoro::Task<> { co_await done; }(loaded));
        container.invalidate(settingsLocalDatasourceProvider);
        QVERIFY(!container.exists(settingsProvider));
        QCoro::waitFor(held->set(K::forceRemux, !held->state().forceRemux));
        QCOMPARE(m.store->getBool(K::forceRemux), true);
        QVERIFY(&container.read(settingsProvider) != held.get());
    }

    // The controller a rebuild replaced changes nothing more: neither the
    // active preset in place nor the preferences it was restored from.
    void aReplacedControllerChangesNothing() {
        QTemporaryDir dir;
        auto m = makeMemoryStore();
        ProviderContainer container = containerOver(m, dir.path());
        const std::shared_ptr<ActivePresetController> before = container.readShared(activePresetProvider);
        container.invalidate(activePresetProvider);
        const std::shared_ptr<ActivePresetController> after = container.readShared(activePresetProvider);
        QCoro::waitFor(before->setManualMode(true));
        FormatPresetExtended config = before->state().currentConfig;
        config.maxResolution = 480;
        QCoro::waitFor(before->updateConfig(config));
        QVERIFY(!after->state().useManualMode);
        QVERIFY(after->state().currentConfig.maxResolution != 480);
        QVERIFY(!m.store->containsKey(K::useManualMode));
        QVERIFY(!m.store->containsKey(K::currentConfig));
    }

    void newPresetListReachesTheActivePreset() {
        QTemporaryDir dir;
        auto m = makeMemoryStore({{K::activePresetId, text("4k_max")}});
        ProviderContainer container = containerOver(m, dir.path());
        auto& controller = container.read(activePresetProvider);
        QCOMPARE(controller.state().activePresetId, QStringLiteral("4k_max"));
        QCoro::waitFor(m.store->setString(K::formatPresets,
                                          QStringLiteral("[{\"id\": \"mine\", \"schemaVersion\": 4}]")));
        container.invalidate(availableExtendedPresetsProvider);
        QCOMPARE(controller.state().activePresetId, QStringLiteral("1080p_mp4"));
    }

    void providersNeedTheOpenedStore() {
        ProviderContainer container;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, container.read(settingsProvider));
    }

    void sectionsAndRequests() {
        QCOMPARE(labelKey(SettingsSection::player), QStringLiteral("settingsPlayer.cardTitle"));
        QCOMPARE(labelKey(SettingsSection::files), QStringLiteral("settingsSection.filesStorage"));
        SettingsSectionRequest request;
        request.request(SettingsSection::advanced);
        QVERIFY(request.take() == SettingsSection::advanced);
        QCOMPARE(request.state(), std::nullopt);
    }

    void telemetrySwitchesReachThePolicyFirst() {
        auto m = makeMemoryStore();
        auto shared = std::make_shared<TelemetryPolicy>(false, true);
        TelemetryPolicy& policy = *shared;
        auto consents = std::make_shared<TelemetryConsentStore>(m.store);
        TelemetrySwitchesNotifier switches(shared, consents);
        QVERIFY(!switches.state().crashReports && switches.state().usage);
        QList<bool> heard;
        policy.addCategoryListener([&](TelemetryCategory category, bool value) {
            if (category == TelemetryCategory::diagnostics)
                heard.append(value);
        });
        int plain = 0;
        policy.addListener([&](bool) { ++plain; });
        QCoro::waitFor(switches.setCrashReports(true));
        QCOMPARE(heard, QList<bool>{true});
        QCOMPARE(m.store->getBool(QStringLiteral("telemetry_crash_reports_enabled")), true);
        QCoro::waitFor(switches.setUsage(true));
        QCOMPARE(plain, 1);
        QCOMPARE(m.store->getBool(QStringLiteral("telemetry_usage_enabled")), true);
    }
};

KORVEL_TEST_CLASS(PresetsAndProvidersTest);

#include "tst_presets_and_providers.moc"
