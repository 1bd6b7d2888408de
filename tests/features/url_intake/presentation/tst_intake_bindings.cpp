#include "../../../core/storage/preferences/memory_store_fixture.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/storage/preferences/json_file_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "core/providers/provider_container.h"
#include "core/providers/provider_invalidator.h"
#include "features/download_runtime/wiring/download_run_service_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/library/data/library_root_service.h"
#include "features/library/wiring/library_providers.h"
#include "features/library/presentation/library_root_confirmation.h"
#include "features/library_root/wiring/library_root_prompter_provider.h"
#include "features/settings/data/settings_backup.h"
#include "features/settings/domain/builtin_presets.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/domain/settings_store.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/settings/wiring/settings_repository_providers.h"
#include "features/settings/wiring/settings_store_providers.h"
#include "features/download_submission/domain/download_environment.h"
#include "features/download_submission/domain/intake_settings.h"
#include "features/download_submission/wiring/download_road_ports.h"
#include "features/download_submission/domain/tiktok_download_profile.h"
#include "features/download_submission/wiring/home_library_bindings.h"
#include "features/url_intake/wiring/url_intake_providers.h"
#include "features/url_intake/wiring/intake_ports.h"
#include "home_road_fixture.h"
#include "support/test_registry.h"

#include <QCoroFuture>
#include <QTemporaryDir>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The system's folders as a test wants them; none is "cannot be determined".
class StubPaths final : public PathService {
public:
    QString base;
    std::optional<QString> downloads;
    std::optional<QString> documents;
    QString applicationSupportDirectory() const override { return ensureDirectory(base + u"/support"_s); }
    QString applicationCacheDirectory() const override { return ensureDirectory(base + u"/cache"_s); }
    std::optional<QString> downloadsDirectory() const override { return downloads; }
    std::optional<QString> documentsDirectory() const override { return documents; }
};

// The Library Root questions answered from a script: confirm or dismiss.
class ScriptedRootPrompter final : public LibraryRootPrompter {
public:
    bool confirm = true;
    QStringList asked;
    QCoro::Task<bool> askUseLibraryAfterDownload() override { co_return true; }
    QCoro::Task<std::optional<LibraryRootAction>> askConfirmRoot(QString candidate) override {
        asked << candidate;
        std::optional<LibraryRootAction> answer;
        if (confirm)
            answer = LibraryRootAction::confirm;
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> pickRootFolder(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<LibraryRootChangeMode>> askChangeMode() override { co_return std::nullopt; }
    void showMessage(QString) override {}
};

// The real settings, presets and library providers over a preference store
// in memory and a database file, for the bindings the app makes.
struct BoundContainer {
    QTemporaryDir dir;
    MemoryStore preferences;
    QString root = dir.filePath(u"Library"_s);
    std::shared_ptr<StubPaths> paths = std::make_shared<StubPaths>();
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.filePath(u"korvel.db"_s));
    std::shared_ptr<ScriptedRootPrompter> prompter = std::make_shared<ScriptedRootPrompter>();
    std::unique_ptr<ProviderContainer> container;
    // The owner of the library services the tests bind.
    LifetimeScope asker;

    // `initial` is what the preference file holds; without `withNotifier`
    // nothing builds a settings writer; `file`, when given, is the store in
    // place of the one in memory.
    explicit BoundContainer(PreferenceEntries initial = {}, bool withNotifier = true,
                            std::shared_ptr<PreferenceStore> file = nullptr)
        : preferences(makeMemoryStore(std::move(initial))) {
        QDir().mkpath(root);
        paths->base = dir.path();
        const QString folder = root;
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            sharedPreferencesProvider.overrideWithShared(file ? file : preferences.store),
            firstLaunchFolderProvider.overrideWithValue([folder] { return folder; }),
            pathServiceProvider.overrideWithShared(std::shared_ptr<PathService>(paths)),
            databaseProvider.overrideWithShared(db),
            libraryRootPrompterProvider.overrideWithShared(std::shared_ptr<LibraryRootPrompter>(prompter)),
        });
        if (withNotifier)
            waitUntilLoaded(settings());
    }
    ~BoundContainer() {
        container.reset();
        QCoro::waitFor(db->close());
    }
    SettingsNotifier& settings() { return container->read(settingsProvider); }
    static void waitUntilLoaded(SettingsNotifier& notifier) {
        QCoro::waitFor([](QFuture<void> done) -> QCoro::Task<> { co_await done; }(notifier.initialized()));
    }
};

std::shared_ptr<PreferenceStore> openPreferencesFile(const QString& path) {
    return QCoro::waitFor(PreferenceStore::open(std::make_unique<JsonFilePreferenceBackend>(path)));
}

} // namespace

class IntakeBindingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachStartTakesTheNextProxy_data() {
        QTest::addColumn<QStringList>("rotation");
        QTest::addColumn<QString>("single");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("rotation") << QStringList{u"http://127.0.0.1:8001"_s, u"http://127.0.0.1:8002"_s}
                                  << u"http://127.0.0.1:9000"_s
                                  << QStringList{u"http://127.0.0.1:8001"_s, u"http://127.0.0.1:8002"_s};
        QTest::newRow("single proxy") << QStringList{} << u"http://127.0.0.1:9000"_s
                                      << QStringList{u"http://127.0.0.1:9000"_s, u"http://127.0.0.1:9000"_s};
    }

    // A configured rotation list gives each operation its next proxy; without
    // one every operation takes the single proxy setting.
    void eachStartTakesTheNextProxy() {
        QFETCH(QStringList, rotation);
        QFETCH(QString, single);
        QFETCH(QStringList, expected);
        BoundContainer bound;
        waitTask(bound.settings().set(Settings::proxyUrl, single));
        if (!rotation.isEmpty())
            waitTask(bound.settings().set(Settings::proxyList, rotation));
        FakeRoad road([&bound](FakeIntakePorts& services) {
            services.settingsPort = containerIntakeSettings(*bound.container);
            services.proxySource = bound.container->readShared(proxySnapshotResolverProvider);
        });
        const QStringList urls{u"https://example.com/a.mp4"_s, u"https://example.com/b.mp4"_s};
        for (const QString& url : urls) {
            road.media.insert(url, media(url, {quality(u"720p"_s)}));
            road.startFromHeader(url);
        }
        QCOMPARE(road.starts.size(), 2);
        QStringList used;
        for (const StartDownloadRequest& request : road.starts)
            used << request.downloadOptions.proxyUrl.value_or(QString());
        QCOMPARE(used, expected);
    }

    // The switch is read from the store when asked, on while unset, and a
    // write is seen once its writer has invalidated the provider.
    void theQualityFallbackSwitchIsReadWhenAsked() {
        BoundContainer bound;
        const std::shared_ptr<IntakeSettings> settings = containerIntakeSettings(*bound.container);
        QVERIFY(settings->qualityFallbackEnabled());
        QVERIFY(waitTask(bound.preferences.store->setBool(Settings::qualityFallbackEnabled.key, false)));
        bound.container->invalidate(qualityFallbackEnabledProvider);
        QVERIFY(!settings->qualityFallbackEnabled());
        QCOMPARE(&machineDownloadEnvironment(*bound.container)->paths(), bound.paths.get());
    }

    // The notifier and the active preset write the one store the road reads,
    // and a notifier rebuilt over a new datasource loads the stored values
    // into it, so the road never falls back to the defaults.
    void theRoadReadsTheStoreTheWritersHold() {
        BoundContainer bound;
        const std::shared_ptr<IntakeSettings> settings = containerIntakeSettings(*bound.container);
        const std::shared_ptr<SettingsStore> store = bound.container->readShared(settingsStoreProvider);
        QVERIFY(waitTask(bound.settings().set(Settings::maxConcurrentDownloads, 5)));
        waitTask(bound.container->read(activePresetProvider).setManualMode(true));
        QCOMPARE(store->settings().maxConcurrentDownloads, 5);
        QVERIFY(store->activePreset().useManualMode);
        QCOMPARE(settings->settings().maxConcurrentDownloads, 5);
        QVERIFY(settings->activePreset().useManualMode);
        bound.container->invalidate(settingsLocalDatasourceProvider);
        QTRY_COMPARE(settings->settings().maxConcurrentDownloads, 5);
        QCOMPARE(settings->settings().downloadPath, bound.root);
        QCOMPARE(bound.container->readShared(settingsStoreProvider), store);
    }

    // A settings import stores the presets and re-reads them with the active
    // preset: the next start sees the preset it brought, not the one before
    // it, whether a controller was built or not.
    void theActivePresetIsReadWhenAStartAsks_data() {
        QTest::addColumn<bool>("controllerBuilt");
        QTest::newRow("controller built") << true;
        QTest::newRow("no controller") << false;
    }
    void theActivePresetIsReadWhenAStartAsks() {
        QFETCH(bool, controllerBuilt);
        BoundContainer bound;
        const std::shared_ptr<IntakeSettings> settings = containerIntakeSettings(*bound.container);
        if (controllerBuilt)
            bound.container->read(activePresetProvider);
        QVERIFY(!settings->activePreset().currentConfig.saveToVault);
        QVERIFY(waitTask(bound.preferences.store->setString(
            u"current_config"_s, u"{\"name\":\"Into the vault\",\"saveToVault\":true}"_s)));
        rereadImportedPresets(ProviderInvalidator(*bound.container));
        QTRY_VERIFY(settings->activePreset().currentConfig.saveToVault);
        QCOMPARE(settings->activePreset().currentConfig.name, u"Into the vault"_s);
    }

    // The library's download folder comes from the preset in place when a
    // start asks, not from the controller there when the binding was made.
    void theLibraryDestinationFollowsARebuiltPreset() {
        BoundContainer bound;
        const std::shared_ptr<HomeLibraryServices> library =
            homeLibraryServicesFor(*bound.container, Lifetime(bound.asker));
        QCOMPARE(waitTask(library->downloadDestination()), bound.root);
        const QString own = bound.dir.filePath(u"Own"_s);
        QVERIFY(QDir().mkpath(own));
        QVERIFY(waitTask(bound.preferences.store->setString(
            u"current_config"_s, QString(u"{\"name\":\"Own folder\",\"saveLocation\":\"%1\"}"_s).arg(own))));
        bound.container->invalidate(activePresetProvider);
        QCOMPARE(waitTask(library->downloadDestination()), own);
    }

    // A backup whose active preset saves into the vault, imported over a home
    // whose active preset it does not list: the controller in place when the
    // import re-reads the presets must not fall back over the imported id,
    // so the next start takes the imported preset and the store keeps its id.
    void anImportedActivePresetReachesTheNextStart() {
        BoundContainer bound;
        const std::shared_ptr<IntakeSettings> settings = containerIntakeSettings(*bound.container);
        QCOMPARE(settings->activePreset().activePresetId, defaultPresetId);
        const Json backup = {
            {"format_presets", R"([{"id":"into-the-vault","name":"Into the vault","containerFormat":"mp4",)"
                               R"("saveToVault":true,"schemaVersion":4}])"},
            {"active_preset_id", "into-the-vault"}};
        QCOMPARE(waitTask(SettingsBackup::restore(*bound.preferences.store, backup)).written, 2);
        QVERIFY(waitTask(bound.preferences.store->remove(Settings::currentConfig)));
        rereadImportedPresets(ProviderInvalidator(*bound.container));
        QCoreApplication::processEvents();
        const ActivePresetState active = settings->activePreset();
        QCOMPARE(active.activePresetId, u"into-the-vault"_s);
        QVERIFY(active.currentConfig.saveToVault);
        QCOMPARE(bound.preferences.store->getString(Settings::activePresetId), u"into-the-vault"_s);
        QVERIFY(!bound.preferences.store->containsKey(Settings::currentConfig));
    }

    // A home with saved settings and a saved active preset: the road reads
    // them though no screen ever built the notifier or the controller, and
    // building them later changes nothing it reads.
    // Over a preferences file: the format overrides a start keeps as
    // defaults are in the file for the next run, a switch equal to its
    // setting is not written, and the TikTok profile read is the one the
    // person applied last, in this run and the next.
    void theFormatDefaultsAndTheTikTokProfileReachTheFile() {
        QTemporaryDir folder;
        const QString file = folder.filePath(JsonFilePreferenceBackend::fileName);
        TikTokDownloadOptions chosen;
        chosen.sdVideo = true;
        chosen.photos = false;
        SettingsState before;
        {
            BoundContainer bound({}, true, openPreferencesFile(file));
            const std::shared_ptr<IntakeSettings> settings = containerIntakeSettings(*bound.container);
            before = settings->settings();
            DownloadConfig config;
            config.fileType = DownloadFileType::audio;
            config.qualityIntent = DownloadQualityIntent::specific;
            config.containerFormatOverride = ContainerFormatPreference::mkv;
            config.maxResolutionOverride = 720;
            config.subtitlesLanguages = QStringList{u"de"_s, u"fr"_s};
            config.downloadOptions.embedThumbnail = before.embedThumbnail;
            config.downloadOptions.forceRemux = !before.forceRemux;
            QVERIFY(waitTask(settings->saveFormatDefaults(config)));
            QCOMPARE(settings->settings().maxResolution, 720);

            QVERIFY(settings->tiktokDownloadProfile() == TikTokDownloadOptions{});
            waitTask(bound.container->read(tiktokDownloadProfileProvider).apply(chosen));
            QVERIFY(settings->tiktokDownloadProfile() == chosen);
        }
        const std::shared_ptr<PreferenceStore> reopened = openPreferencesFile(file);
        QVERIFY(!reopened->containsKey(Settings::embedThumbnail.key));
        QVERIFY(!reopened->containsKey(Settings::videoCodecPreference.key));
        BoundContainer next({}, true, reopened);
        const std::shared_ptr<IntakeSettings> settings = containerIntakeSettings(*next.container);
        const SettingsState kept = settings->settings();
        QVERIFY(kept.defaultDownloadFileType == DownloadFileType::audio);
        QVERIFY(kept.defaultDownloadQualityIntent == DownloadQualityIntent::specific);
        QVERIFY(kept.containerFormatPreference == ContainerFormatPreference::mkv);
        QCOMPARE(kept.maxResolution, 720);
        QCOMPARE(kept.subtitlesLanguages, (QStringList{u"de"_s, u"fr"_s}));
        QCOMPARE(kept.forceRemux, !before.forceRemux);
        QCOMPARE(kept.embedThumbnail, before.embedThumbnail);
        QVERIFY(settings->tiktokDownloadProfile() == chosen);
    }

    void aStoreBuiltOverSavedSettingsHoldsThemBeforeAnyWriter() {
        BoundContainer bound({{Settings::maxConcurrentDownloads.key, whole(7)},
                              {Settings::downloadPath.key, text("/saved/folder")},
                              {Settings::activePresetId, text("4k_max")},
                              {Settings::useManualMode, flag(true)}},
                             false);
        const std::shared_ptr<IntakeSettings> settings = containerIntakeSettings(*bound.container);
        QCOMPARE(settings->settings().maxConcurrentDownloads, 7);
        QCOMPARE(settings->settings().downloadPath, u"/saved/folder"_s);
        QCOMPARE(settings->activePreset().activePresetId, u"4k_max"_s);
        QVERIFY(settings->activePreset().useManualMode);
        QVERIFY(!bound.container->exists(settingsProvider));
        QVERIFY(!bound.container->exists(activePresetProvider));
        const ActivePresetState restored = bound.container->read(activePresetProvider).state();
        QCOMPARE(restored.activePresetId, settings->activePreset().activePresetId);
        QVERIFY(restored.currentConfig.toJson() == settings->activePreset().currentConfig.toJson());
        QVERIFY(settings->activePreset().useManualMode);
        BoundContainer::waitUntilLoaded(bound.settings());
        QCOMPARE(settings->settings().maxConcurrentDownloads, 7);
        QCOMPARE(settings->settings().downloadPath, u"/saved/folder"_s);
    }

    // Values brought in behind the writers' backs (a settings import): the
    // notifier and the controller built again load them into the store, and
    // the road reads them and what the rebuilt writers change afterwards.
    void aRebuiltWriterReadsTheImportedValues() {
        BoundContainer bound;
        const std::shared_ptr<IntakeSettings> settings = containerIntakeSettings(*bound.container);
        QVERIFY(waitTask(bound.preferences.store->setInt(Settings::maxConcurrentDownloads.key, 9)));
        QVERIFY(waitTask(bound.preferences.store->setString(Settings::activePresetId, u"4k_max"_s)));
        bound.container->invalidate(settingsLocalDatasourceProvider);
        BoundContainer::waitUntilLoaded(bound.settings());
        QCOMPARE(settings->settings().maxConcurrentDownloads, 9);
        QCOMPARE(bound.settings().state().maxConcurrentDownloads, 9);
        rereadImportedPresets(ProviderInvalidator(*bound.container));
        QTRY_COMPARE(settings->activePreset().activePresetId, u"4k_max"_s);
        ActivePresetController& rebuilt = bound.container->read(activePresetProvider);
        QCOMPARE(rebuilt.state().activePresetId, u"4k_max"_s);
        waitTask(rebuilt.setManualMode(true));
        QVERIFY(settings->activePreset().useManualMode);
        QCOMPARE(settings->activePreset().activePresetId, u"4k_max"_s);
    }

    // A write by key from the settings screen shows on the road before the
    // store answers; a refusal puts back what the road read before.
    void aViewWriteIsSeenAtOnceAndARefusalTakenBack() {
        BoundContainer bound;
        const std::shared_ptr<IntakeSettings> settings = containerIntakeSettings(*bound.container);
        const int before = settings->settings().maxConcurrentDownloads;
        bound.preferences.backend->setHoldWrites(true);
        QVERIFY(bound.settings().setValue(Settings::maxConcurrentDownloads.key, before + 1));
        QCOMPARE(settings->settings().maxConcurrentDownloads, before + 1);
        bound.preferences.backend->answer(0, false);
        acceptHeldWrites(*bound.preferences.backend);
        QCOMPARE(settings->settings().maxConcurrentDownloads, before);
        QCOMPARE(bound.settings().saveFailedMarker(), 1);
    }

    // A gone folder is replaced where it was set: in the active preset's
    // working configuration (stored, and shown by the controller), else in
    // the download folder setting through the notifier; a refused write of
    // the configuration fails the replacement and leaves the road's preset
    // as it was.
    void aGoneSaveFolderIsReplacedWhereItWasSet() {
        BoundContainer bound;
        const std::shared_ptr<IntakeSettings> settings = containerIntakeSettings(*bound.container);
        ActivePresetController& controller = bound.container->read(activePresetProvider);
        FormatPresetExtended config = controller.state().currentConfig;
        config.saveLocation = u"/gone"_s;
        waitTask(controller.updateConfig(config));

        bound.preferences.backend->setRefuseWrites(true);
        QVERIFY(failureOf(settings->replaceSaveFolder(u"/gone"_s, u"/chosen"_s)));
        QCOMPARE(settings->activePreset().currentConfig.saveLocation, std::optional<QString>(u"/gone"_s));
        bound.preferences.backend->setRefuseWrites(false);

        QVERIFY(waitTask(settings->replaceSaveFolder(u"/gone"_s, u"/chosen"_s)));
        QCOMPARE(controller.state().currentConfig.saveLocation, std::optional<QString>(u"/chosen"_s));
        QVERIFY(bound.preferences.store->getString(Settings::currentConfig)->contains(u"/chosen"_s));
        QCOMPARE(settings->settings().downloadPath, bound.root);

        const int saved = bound.settings().savedMarker();
        QVERIFY(waitTask(settings->replaceSaveFolder(bound.root, u"/other"_s)));
        QCOMPARE(settings->settings().downloadPath, u"/other"_s);
        QCOMPARE(bound.settings().savedMarker(), saved + 1);
        QCOMPARE(controller.state().currentConfig.saveLocation, std::optional<QString>(u"/chosen"_s));
    }

    void anEmptyDownloadFolderFallsBackToTheSystemFolders_data() {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("downloads");
        QTest::addColumn<QString>("expected");
        QTest::newRow("the setting") << true << true << u"Chosen"_s;
        QTest::newRow("the Downloads folder") << false << true << u"Downloads"_s;
        QTest::newRow("Documents without Downloads") << false << false << u"Documents"_s;
    }

    // The download folder setting, else the system's Downloads folder, else
    // Documents when Downloads cannot be determined.
    void anEmptyDownloadFolderFallsBackToTheSystemFolders() {
        QFETCH(bool, setting);
        QFETCH(bool, downloads);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        auto paths = std::make_shared<StubPaths>();
        paths->base = dir.path();
        if (downloads)
            paths->downloads = dir.filePath(u"Downloads"_s);
        paths->documents = dir.filePath(u"Documents"_s);
        FakeRoad road([paths](FakeIntakePorts& services) { services.paths = paths; });
        road.fixture.settings.downloadPath = setting ? dir.filePath(u"Chosen"_s) : QString();
        // A chosen folder is there; the system's folders are made on first use.
        if (setting)
            QVERIFY(QDir().mkpath(dir.filePath(u"Chosen"_s)));
        const QString url = u"https://example.com/clip.mp4"_s;
        road.media.insert(url, media(url, {quality(u"720p"_s)}));
        road.controller->setUrlText(url);
        waitTask(road.controller->startDownloadFromHeader());
        QTRY_COMPARE(road.starts.size(), 1);
        QCOMPARE(road.starts.first().savePath, dir.filePath(expected));
        QVERIFY(QFileInfo(dir.filePath(expected)).isDir());
    }

    void theLibraryRootIsConfirmedBeforeAStart_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }

    // The library binding asks the window's prompter to confirm the Library
    // Root once; a confirmed root takes the start, a declined one starts nothing.
    void theLibraryRootIsConfirmedBeforeAStart() {
        QFETCH(bool, confirm);
        BoundContainer bound;
        bound.prompter->confirm = confirm;
        FakeRoad road([&bound](FakeIntakePorts& services) {
            services.library = homeLibraryServicesFor(*bound.container, Lifetime(bound.asker));
        });
        road.fixture.settings.downloadPath = bound.root;
        const QStringList urls{u"https://example.com/a.mp4"_s, u"https://example.com/b.mp4"_s};
        for (const QString& url : urls) {
            road.media.insert(url, media(url, {quality(u"720p"_s)}));
            road.startFromHeader(url);
        }
        QCOMPARE(bound.prompter->asked,
                 (confirm ? QStringList{bound.root} : QStringList{bound.root, bound.root}));
        QCOMPARE(waitTask(bound.container->read(libraryRootServiceProvider).isConfirmed(bound.root)),
                 confirm);
        QCOMPARE(road.starts.size(), confirm ? 2 : 0);
        for (const StartDownloadRequest& request : road.starts) {
            QCOMPARE(request.savePath, bound.root);
            QVERIFY(request.libraryFiling);
        }
    }

    void anUnresolvedSettingSavesIntoTheSystemFolder_data() {
        QTest::addColumn<QString>("setting");
        QTest::newRow("blank") << QString();
        QTest::newRow("placeholder") << unresolvedDownloadPath;
    }

    // While the download folder setting names no folder, the Library Root is
    // the system's download folder: the confirmation asks about it, confirming
    // makes it the root and the download folder, and the start saves there.
    void anUnresolvedSettingSavesIntoTheSystemFolder() {
        QFETCH(QString, setting);
        BoundContainer bound;
        const QString downloads = bound.dir.filePath(u"Downloads"_s);
        QVERIFY(QDir().mkpath(downloads));
        bound.paths->downloads = downloads;
        QVERIFY(waitTask(bound.settings().set(Settings::downloadPath, setting)));
        FakeRoad road([&bound](FakeIntakePorts& services) {
            services.paths = bound.paths;
            services.library = homeLibraryServicesFor(*bound.container, Lifetime(bound.asker));
        });
        road.fixture.settings.downloadPath = setting;
        const QString url = u"https://example.com/a.mp4"_s;
        road.media.insert(url, media(url, {quality(u"720p"_s)}));
        road.startFromHeader(url);
        QCOMPARE(bound.prompter->asked, QStringList{downloads});
        QVERIFY(waitTask(bound.container->read(libraryRootServiceProvider).isConfirmed(downloads)));
        QCOMPARE(bound.settings().state().downloadPath, downloads);
        QCOMPARE(road.starts.size(), 1);
        QCOMPARE(road.starts.first().savePath, downloads);
        QVERIFY(road.starts.first().libraryFiling);
    }
};

KORVEL_TEST_CLASS(IntakeBindingsTest);
#include "tst_intake_bindings.moc"
