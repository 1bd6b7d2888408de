#include "features/settings/data/startup_migrations.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "core/utils/json.h"
#include "features/settings/domain/settings_catalog.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
namespace K = Settings;

namespace {
FormatPresetMigrationResult migrate(const MemoryStore& m) {
    int next = 0;
    V2FormatPresetMigration migration(m.store, [&next] { return QStringLiteral("uuid-%1").arg(++next); });
    return QCoro::waitFor(migration.run());
}

Json presets(const MemoryStore& m) {
    return Json::parse(m.store->getString(K::formatPresets)->toStdString());
}

const char* savedPrefs =
    R"({"youtube": {"platform": "youtube", "qualityText": "MP3 320 kbps", "mediaType": "audio",
    "savedAt": "2025-03-01T10:00:00.000", "fileType": "audio"},
  "myspace": {"platform": "myspace", "qualityText": "720p", "savedAt": "2025-03-01T10:00:00.000"},
  "tiktok": {"platform": "tiktok", "qualityText": "x", "savedAt": "never"}})";
const char* olderList =
    R"([{"name": "Old", "audioBitrate": 192, "id": " "}, {"id": "keep", "schemaVersion": 4},
  {"id": "future", "schemaVersion": 5, "odd": true}, {"id": "bad", "name": 7}])";
const char* olderConfig = R"({"id": "c", "schemaVersion": 3})";
const char* notAList = R"({"not": "a list"})";
const char* oneImported = R"([{"id": "imported_unknown", "schemaVersion": 4}])";
} // namespace

class StartupMigrationsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanInstallSeedsAndSecondRunFindsNothing() {
        auto m = makeMemoryStore();
        QVERIFY(migrate(m) == (FormatPresetMigrationResult{0, 6, false}));
        const int saves = m.backend->saves();
        QVERIFY(migrate(m) == (FormatPresetMigrationResult{0, 0, true}));
        QCOMPARE(m.backend->saves(), saves);
    }

    void olderRecordsAreUpgraded() {
        auto m =
            makeMemoryStore({{K::formatPresets, text(olderList)}, {K::currentConfig, text(olderConfig)}});
        const FormatPresetMigrationResult result = migrate(m);
        QCOMPARE(result.migratedCount, 3);
        QCOMPARE(result.seededCount, 6);
        const Json list = presets(m);
        QCOMPARE(list[0]["id"].get<std::string>(), std::string("uuid-1"));
        QCOMPARE(list[0]["audioQualityIntent"].get<std::string>(), std::string("explicitBitrate"));
        QCOMPARE(list[1]["schemaVersion"].get<int>(), 4);
        QVERIFY(list[2]["odd"].get<bool>());
        // An unreadable record is kept as it is; the others are still upgraded.
        QCOMPARE(list[3]["name"].get<int>(), 7);
        QCOMPARE(list.size(), size_t(10));
        const Json config = Json::parse(m.store->getString(K::currentConfig)->toStdString());
        QCOMPARE(config["schemaVersion"].get<int>(), 4);
    }

    void corruptListIsKeptAsideAndReseeded() {
        auto m = makeMemoryStore({{K::formatPresets, text(notAList)}});
        QVERIFY(migrate(m) == (FormatPresetMigrationResult{0, 6, false}));
        QCOMPARE(presets(m).size(), size_t(6));
        QCOMPARE(m.store->getString(V2FormatPresetMigration::unreadableListKey), QString::fromUtf8(notAList));
    }

    void savedPreferencesBecomePresetsOnce() {
        auto m = makeMemoryStore({{K::platformPreferences, PreferenceValue(QString::fromUtf8(savedPrefs))},
                                  {K::formatPresets, text(oneImported)}});
        V2SavedPrefToPresetImporter importer(m.store);
        QCOMPARE(QCoro::waitFor(importer.run()), 1);
        const Json list = presets(m);
        QCOMPARE(list.size(), size_t(2));
        const Json& imported = list[1];
        QCOMPARE(imported["id"].get<std::string>(), std::string("imported_youtube"));
        QVERIFY(imported["audioOnly"].get<bool>());
        QCOMPARE(imported["audioBitrate"].get<int>(), 320);
        QCOMPARE(imported["containerFormat"].get<std::string>(), std::string("mp3"));
        QCOMPARE(imported["platformScope"].get<std::string>(), std::string("youtube"));
        QCOMPARE(m.store->getBool(V2SavedPrefToPresetImporter::markerKey), true);
        QCOMPARE(QCoro::waitFor(importer.run()), 0);
    }

    void retiredFiltersAreRemovedOnce() {
        auto m = makeMemoryStore(
            {{K::minDuration, whole(5)}, {K::maxDuration, whole(50)}, {K::maxRetries, whole(3)}});
        QCOMPARE(QCoro::waitFor(ClearHiddenDownloadFilters::removeRetiredKeys(m.store)),
                 QStringList({K::minDuration, K::maxDuration}));
        QCoro::waitFor(m.store->setInt(K::minDuration, 9));
        QCoro::waitFor(ClearHiddenDownloadFilters::run(m.store));
        QVERIFY(!m.store->containsKey(K::minDuration));
        QCoro::waitFor(m.store->setInt(K::minDuration, 9));
        QCoro::waitFor(ClearHiddenDownloadFilters::run(m.store));
        QVERIFY(m.store->containsKey(K::minDuration));
        QVERIFY(m.store->containsKey(K::maxRetries));
    }

    void startupRunsEveryStepAndRemovesThePreloadCache() {
        QTemporaryDir cache;
        QDir(cache.path()).mkpath(QStringLiteral("preload_cache/a/b"));
        auto m = makeMemoryStore({{K::formatPresets, text("[{\"id\": \"x\", \"name\": 3}]")}});
        QCoro::waitFor(runStartupMigrations(m.store, cache.path()));
        // The cache folder goes on a worker that start-up does not wait for.
        QTRY_VERIFY(!QDir(cache.filePath(QStringLiteral("preload_cache"))).exists());
        QCOMPARE(presets(m).size(), size_t(7));
        QCOMPARE(m.store->getBool(ClearHiddenDownloadFilters::markerKey), true);
        QCOMPARE(m.store->getBool(V2SavedPrefToPresetImporter::markerKey), true);
    }
};

KORVEL_TEST_CLASS(StartupMigrationsTest);

#include "tst_startup_migrations.moc"
