/*
 * Checks what a settings backup carries out and what it is allowed to bring in. Export is compared
 * with exact text, and restore is fed handwritten JSON and judged by its result and by the store
 * afterwards. A value passes only if its key is portable and its type fits; proxy addresses lose
 * their credentials in both directions, and folders must lie under one of the given roots. One bad
 * value is dropped on its own while the others are still restored.
 */
#include "core/storage/preferences/memory_store_fixture.h"
#include "features/settings/data/settings_backup.h"
#include "features/settings/domain/settings_catalog.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
namespace K = Settings;

namespace {
// Waits for the restore to finish, so tests can look at the store right after the call. The roots
// are the folders below which downloads may go.
SettingsRestoreResult restore(PreferenceStore& store, const char* json, const QStringList& roots) {
    return QCoro::waitFor(SettingsBackup::restore(store, Json::parse(json), roots));
}
} // namespace

class SettingsBackupTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The tray setting is left out as it belongs to this machine. In the proxy list u:p@ is cut
    // from the first line, while the second, which has no credentials, stays as it is.
    void exportCarriesPortableKeysWithoutCredentials() {
        auto m = makeMemoryStore({{K::minimizeToTray, flag(false)},
                                  {K::proxyList, text("http://u:p@h:1\nhttp://h2:2")},
                                  {K::maxRetries, whole(4)},
                                  {K::activePresetId, text("4k_max")}});
        const Json exported = SettingsBackup::exportSettings(*m.store);
        const std::string expected =
            R"({"settings_proxy_list":"http://h:1\nhttp://h2:2","settings_max_retries":4,"active_preset_id":"4k_max"})";
        QCOMPARE(exported.dump(), expected);
        // Settings that were never stored are not exported with their defaults, so an empty store
        // gives an empty object.
        QCOMPARE(SettingsBackup::exportSettings(*makeMemoryStore().store).dump(), std::string("{}"));
        const auto file = SettingsBackup::readFile(SettingsBackup::buildFile(
            QStringLiteral("Korvel"), QStringLiteral("1.0"), QDateTime::currentDateTime(), exported));
        QVERIFY(file && *file == exported);
        QCOMPARE(SettingsBackup::suggestedFileName(QStringLiteral("korvel")),
                 QStringLiteral("korvel_settings_backup.json"));
    }

    // Mixes good and bad values in one backup. The number 4.0 is not taken for a whole number, the
    // text 7 leaves the stored 2 in place, and the tray setting is refused for its key although
    // its type is right.
    void restoreChecksTypes() {
        QTemporaryDir home;
        auto m = makeMemoryStore({{K::maxRetries, whole(2)}});
        const auto result = restore(*m.store, R"({
            "settings_max_concurrent_downloads": 4.0, "settings_max_retries": "7",
            "settings_socket_timeout": 60, "settings_subtitles_languages": ["en", 3],
            "settings_sponsorblock_categories": ["sponsor", "intro"],
            "minimize_to_tray": false, "active_preset_id": 5, "format_presets": "[]",
            "settings_proxy_url": "http://bob:pw@h:1", "unknown_key": true})",
                                    {home.path()});
        QCOMPARE(result.written, 4);
        // The backup names no download folder, and an absent one does not count as skipped.
        QVERIFY(!result.downloadPathSkipped);
        QCOMPARE(m.store->getInt(K::maxRetries), 2);
        QVERIFY(!m.store->containsKey(K::maxConcurrentDownloads));
        QVERIFY(!m.store->containsKey(K::minimizeToTray));
        QVERIFY(!m.store->containsKey(K::activePresetId));
        QCOMPARE(m.store->getString(K::proxyUrl), QStringLiteral("http://h:1"));
        // The list of proxies travels as one text of lines.
        const auto proxies = restore(
            *m.store, "{\"settings_proxy_list\": \"http://amy:pw@h2:2\\nhttp://h3:3\"}", {home.path()});
        QCOMPARE(proxies.written, 1);
        QCOMPARE(m.store->getString(K::proxyList), QStringLiteral("http://h2:2\nhttp://h3:3"));
        QCOMPARE(m.store->getStringList(K::sponsorBlockCategories)->size(), 2);
    }

    void allowListFollowsTheKeyList() {
        // These totals are meant to break when a key is added: whoever adds one has to decide
        // whether it is portable and adjust both counts. Now 51 of 70 are, which leaves 19 that
        // stay on the machine.
        QCOMPARE(K::all().size(), 70);
        QCOMPARE(K::all().first(), QStringLiteral("minimize_to_tray"));
        QCOMPARE(K::all().last(), QStringLiteral("settings_post_download_target_folder"));
        QStringList keys = K::all();
        // The call returns how many entries it removed, so 0 means that no key is listed twice. It
        // works on a copy, as it changes the list.
        QCOMPARE(keys.removeDuplicates(), 0);
        const auto portable = std::count_if(K::all().begin(), K::all().end(), &SettingsBackup::isPortable);
        QCOMPARE(portable, 51);
        QVERIFY(SettingsBackup::isPortable(K::formatPresets) &&
                SettingsBackup::isPortable(K::activePresetId));
        for (const QString& local : {K::minimizeToTray.key, K::maxSegments.key, K::quietHoursStart.key,
                                     K::customPostprocessorArgs.key, K::cookieImportBrowser})
            QVERIFY2(!SettingsBackup::isPortable(local), qPrintable(local));
    }

    void downloadFolderMustBeUsableHere_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("skipped");
        QTest::newRow("placeholder") << "~/Downloads" << false;
        QTest::newRow("empty") << "" << false;
        // HOME is replaced with the temporary folder when the row runs, because its path is not
        // known while the rows are made.
        QTest::newRow("missing folder is created") << "HOME/new/deep" << false;
        QTest::newRow("relative") << "Downloads" << true;
        QTest::newRow("windows drive") << "Z:\\\\Media" << true;
        QTest::newRow("outside the home folder") << "/etc/cron.d" << true;
        // Begins with the home folder's path but leads out of it, so comparing the start of the
        // text is not enough; the dots must be resolved first.
        QTest::newRow("escapes with dot dot") << "HOME/../../etc" << true;
    }
    void downloadFolderMustBeUsableHere() {
        QFETCH(QString, path);
        QFETCH(bool, skipped);
        QTemporaryDir home;
        path.replace(QStringLiteral("HOME"), home.path());
        auto m = makeMemoryStore();
        // Dumping the path as JSON adds the quotes and escapes the backslashes of the Windows row,
        // which would otherwise spoil the document.
        const std::string json = "{\"settings_download_path\": " + Json(path.toStdString()).dump() +
                                 ", \"settings_force_remux\": true}";
        const auto result = restore(*m.store, json.c_str(), {home.path()});
        QCOMPARE(result.downloadPathSkipped, skipped);
        QCOMPARE(m.store->containsKey(K::downloadPath), !skipped);
        // A refused folder must not stop the rest of the backup from being restored.
        QVERIFY(m.store->getBool(K::forceRemux).value_or(false));
        // Only rows below the temporary home are checked on disk; for those the restore must have
        // created the missing folders.
        if (!skipped && path.startsWith(home.path()))
            QVERIFY(QFileInfo(path).isDir());
    }

    // A preset's save location redirects downloads as the download folder
    // does, so a backup's presets pass the same check.
    void presetFoldersMustBeUsableHere() {
        QTemporaryDir home;
        auto m = makeMemoryStore();
        const QString kept = home.path() + QStringLiteral("/Presets");
        Json presets = Json::array();
        presets.push_back({{"id", "a"}, {"name", "Outside"}, {"saveLocation", "/etc/cron.d"}});
        presets.push_back({{"id", "b"}, {"name", "Inside"}, {"saveLocation", kept.toStdString()}});
        presets.push_back(
            {{"id", "c"}, {"name", "Escapes"}, {"saveLocation", (home.path() + "/../..").toStdString()}});
        presets.push_back({{"id", "d"}, {"name", "None"}, {"saveLocation", nullptr}});
        // The presets are dumped twice on purpose: the setting is a text that itself holds JSON,
        // so the array becomes a string inside the outer object.
        const std::string json =
            Json{{"format_presets", presets.dump()}, {"settings_download_path", "/var/spool"}}.dump();
        const auto result = restore(*m.store, json.c_str(), {home.path()});
        // Refused folders are reported as they were written, not resolved, with those of the
        // presets in their order and the download folder after them.
        QCOMPARE(result.refusedFolders,
                 (QStringList{QStringLiteral("/etc/cron.d"), home.path() + QStringLiteral("/../.."),
                              QStringLiteral("/var/spool")}));
        QVERIFY(result.downloadPathSkipped);
        const Json stored = Json::parse(m.store->getString(K::formatPresets)->toStdString());
        // All four presets survive. The two with a refused folder lose only that folder, which
        // becomes null like the one that never had any.
        QCOMPARE(stored.size(), size_t(4));
        QVERIFY(stored[0]["saveLocation"].is_null());
        QCOMPARE(stored[0]["name"].get<std::string>(), std::string("Outside"));
        QCOMPARE(stored[1]["saveLocation"].get<std::string>(), kept.toStdString());
        QVERIFY(stored[2]["saveLocation"].is_null());
        QVERIFY(stored[3]["saveLocation"].is_null());

        // Presets that cannot be read cannot be checked: the current ones stay.
        auto unread = makeMemoryStore({{K::formatPresets, text("[]")}});
        // The text is valid JSON but an object where a list is expected, so nothing is written.
        const auto refused =
            restore(*unread.store, Json{{"format_presets", R"({"saveLocation": "/etc"})"}}.dump().c_str(),
                    {home.path()});
        QCOMPARE(refused.written, 0);
        QCOMPARE(unread.store->getString(K::formatPresets), QStringLiteral("[]"));
    }

    void foreignFilesAreRefused() {
        const QByteArray noApp = R"({"settings": {}})";
        // Each refusal is an empty result and not an exception. The three cases are text that is
        // no JSON, an object that does not name its application, and JSON that is not an object.
        QVERIFY(!SettingsBackup::readFile("not json"));
        QVERIFY(!SettingsBackup::readFile(noApp));
        QVERIFY(!SettingsBackup::readFile("[1]"));
    }
};

KORVEL_TEST_CLASS(SettingsBackupTest);

#include "tst_settings_backup.moc"
