#include "settings_screen_fixture.h"
#include "core/utils/json.h"
#include "features/settings/presentation/settings_network_page.h"
#include "features/settings/presentation/settings_view_values.h"
#include "support/app_log_capture.h"
#include "support/english_translations.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {
const QString secretProxy = u"socks5://ann:s3cret@10.0.0.2:1080"_s;
const QString proxyKey = u"settings_proxy_url"_s;

QString translated(const QString& key) { return AppLocalizations::tr(key); }

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the flow said, as "ok: ", "warning: " or "error: " and the text.
struct Notices {
    QStringList said;
    explicit Notices(SettingsDataFlow& flow)
    {
        QObject::connect(&flow, &SettingsDataFlow::succeeded, [this](const QString& t) { said << u"ok: "_s + t; });
        QObject::connect(&flow, &SettingsDataFlow::warned, [this](const QString& t) { said << u"warning: "_s + t; });
        QObject::connect(&flow, &SettingsDataFlow::failed, [this](const QString& t) { said << u"error: "_s + t; });
    }
};

template <class T> std::unique_ptr<T> owned(T* page) { return std::unique_ptr<T>(page); }

void waitIdle(SettingsScreenFixture& f) { QTRY_VERIFY(f.services->dataIdle()); }

// Imports a backup of that content; what the flow said.
QStringList importBackup(SettingsScreenFixture& f, const QByteArray& content)
{
    const QString path = f.home.filePath(u"backup.json"_s);
    writeFile(path, content);
    f.openPath = path;
    auto flow = owned(f.services->openDataFlow(nullptr));
    Notices notices(*flow);
    flow->importSettings();
    waitIdle(f);
    return notices.said;
}
} // namespace

class SettingsAdvancedPagesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<EnglishTranslations> m_english;
private Q_SLOTS:
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }

    // The dialog opens with the password masked; saving it unchanged keeps
    // the stored secret and writes nothing.
    void anUnchangedProxyKeepsItsSecret()
    {
        SettingsScreenFixture f;
        QVERIFY(waitTask(f.notifier->set(Settings::proxyUrl, secretProxy)));
        const QHash<QString, QString> secrets = f.data.secrets->values();
        const int saved = f.notifier->savedMarker();
        auto page = owned(f.services->openNetworkPage(nullptr));
        QCOMPARE(page->proxyPrefill(), u"socks5://ann:\u2022\u2022\u2022\u2022@10.0.0.2:1080"_s);
        QVERIFY(!page->proxyPrefill().contains(u"s3cret"_s));
        QVERIFY(page->saveProxy(page->proxyPrefill()));
        QCOMPARE(f.notifier->savedMarker(), saved);
        QCOMPARE(f.notifier->state().proxyUrl, std::optional(secretProxy));
        QCOMPARE(f.data.secrets->values(), secrets);
        QVERIFY(!f.store().getString(proxyKey).value_or(QString()).contains(u"s3cret"_s));

        QVERIFY(!page->saveProxy(u"http://proxy.local"_s));
        QCOMPARE(f.notifier->state().proxyUrl, std::optional(secretProxy));
        QVERIFY(page->saveProxy(u"  "_s));
        QTRY_VERIFY(!f.notifier->state().proxyUrl);
    }

    // Six entries, two with passwords: shown masked, saved with them.
    void theRotationListShowsMaskedAndSavesWhole()
    {
        SettingsScreenFixture f;
        QStringList stored{secretProxy, u"http://bob:pw@10.0.0.3:3128"_s};
        for (int port = 1; port <= 4; ++port)
            stored << u"http://10.0.0.9:%1"_s.arg(port);
        QVERIFY(waitTask(f.notifier->set(Settings::proxyList, stored)));
        auto page = owned(f.services->openNetworkPage(nullptr));
        page->openRotation();
        const QStringList masked = page->rotationShown();
        QCOMPARE(masked.size(), 6);
        QVERIFY(!masked.join(u' ').contains(u"s3cret"_s));
        QVERIFY(!masked.join(u' ').contains(u":pw@"_s));
        QVERIFY(page->addRotationEntry(masked.at(1)));
        QVERIFY(!page->addRotationEntry(u"ftp://x:21"_s));
        page->removeRotationEntry(5);
        page->saveRotation();
        stored.removeLast();
        QTRY_COMPARE(f.notifier->state().proxyList, stored);
    }

    void theCountryChoiceIsWrittenAtOnce()
    {
        SettingsScreenFixture f;
        auto page = owned(f.services->openNetworkPage(nullptr));
        const QVariantList countries = page->countries();
        QCOMPARE(countries.size(), 10);
        QCOMPARE(countries.first().value<SettingsCountryChoice>().title, translated(u"settingsNetwork.countryUs"_s) + u" (US)"_s);
        page->chooseCountry(u"JP"_s);
        QTRY_COMPARE(f.store().getString(u"settings_geo_bypass_country"_s), std::optional(u"JP"_s));
        page->chooseCountry(QString());
        QTRY_VERIFY(!f.store().getString(u"settings_geo_bypass_country"_s));
    }

    // Only browsers found here are offered; a stored value that names no
    // browser found reads as none.
    void theCookieSourceIsAFoundBrowser_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("firefox") << u"firefox"_s << u"firefox"_s;
        QTest::newRow("safari") << u"safari"_s << QString();
        QTest::newRow("a path") << u"../x"_s << QString();
        QTest::newRow("not installed") << u"chrome"_s << QString();
    }
    void theCookieSourceIsAFoundBrowser()
    {
        QFETCH(QString, stored);
        SettingsScreenFixture f({{u"cookie_import_browser"_s, stored}});
        writeFile(f.home.filePath(u".mozilla/firefox/a1.default/cookies.sqlite"_s), {});
        auto page = owned(f.services->openPlatformsPage(nullptr));
        const SettingsChoiceList choices = page->cookieChoices();
        QCOMPARE(choices.values, (QStringList{QString(), u"firefox"_s}));
        QCOMPARE(choices.labels.size(), 2);
        QCOMPARE(choices.labels.first(), translated(u"settings.cookieImportNone"_s));
        QTEST(page->cookieBrowser(), "chosen");
    }

    void choosingNoneRemovesTheCookieSource()
    {
        SettingsScreenFixture f({{u"cookie_import_browser"_s, u"firefox"_s}});
        writeFile(f.home.filePath(u".mozilla/firefox/a1.default/cookies.sqlite"_s), {});
        auto page = owned(f.services->openPlatformsPage(nullptr));
        QSignalSpy changed(page.get(), &SettingsPlatformsPage::cookieChoiceChanged);
        page->chooseCookieBrowser(QString());
        QTRY_COMPARE(changed.size(), 1);
        QVERIFY(!f.store().containsKey(u"cookie_import_browser"_s));
        QCOMPARE(f.cookieSourceChanges, 1);
        QCOMPARE(page->cookieBrowser(), QString());
    }

    void theCacheIsCountedAndClearedAlone_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("size");
        QTest::newRow("none") << qint64(0) << u"0 B"_s;
        QTest::newRow("1536 B") << qint64(1536) << u"1.5 KB"_s;
        QTest::newRow("just under a MiB") << qint64(1048575) << u"1024.0 KB"_s;
        QTest::newRow("1 GiB") << qint64(1073741824) << u"1.0 GB"_s;
    }
    void theCacheIsCountedAndClearedAlone()
    {
        QFETCH(qint64, bytes);
        SettingsScreenFixture f;
        QVERIFY(QDir().mkpath(f.cacheFolder));
        if (bytes > 0) {
            QFile entry(f.cacheFolder + u"/a.info.json"_s);
            QVERIFY(entry.open(QIODevice::WriteOnly));
            QVERIFY(entry.resize(bytes));
        }
        writeFile(f.cacheFolder + u"/notes.txt"_s, "kept");
        writeFile(f.cacheFolder + u"/deeper/b.info.json"_s, "kept");
        QVERIFY(QDir().mkpath(f.cacheFolder + u"/named.info.json"_s));
        writeFile(f.home.filePath(u"outside.info.json"_s), "kept");
        QVERIFY(QFile::link(f.home.filePath(u"outside.info.json"_s), f.cacheFolder + u"/link.info.json"_s));

        auto page = owned(f.services->openPlatformsPage(nullptr));
        QSignalSpy notices(page.get(), &SettingsPlatformsPage::notice);
        waitTask(page->scan());
        QTEST(page->cacheSize(), "size");
        QCOMPARE(page->cacheEntries(), bytes > 0 ? 1 : 0);
        waitTask(page->clear());
        QCOMPARE(page->cacheEntries(), 0);
        QCOMPARE(page->cacheSize(), u"0 B"_s);
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().at(1).toString(), translated(u"extractionCache.cacheCleared"_s));
        QVERIFY(QFile::exists(f.cacheFolder + u"/notes.txt"_s));
        QVERIFY(QFile::exists(f.cacheFolder + u"/deeper/b.info.json"_s));
        QVERIFY(QFileInfo(f.cacheFolder + u"/named.info.json"_s).isDir());
        QCOMPARE(readAll(f.home.filePath(u"outside.info.json"_s)), QByteArray("kept"));
    }

    void aMissingCacheFolderCountsNothing()
    {
        SettingsScreenFixture f;
        auto page = owned(f.services->openPlatformsPage(nullptr));
        waitTask(page->scan());
        QCOMPARE(page->cacheSize(), u"0 B"_s);
        QCOMPARE(page->cacheEntries(), 0);
    }

    // Export then import into a fresh profile restores the settings; no
    // password reaches the file.
    void anExportImportsIntoAFreshProfile()
    {
        const QString backup = QDir::temp().filePath(u"korvel_settings_backup_test.json"_s);
        QFile::remove(backup);
        {
            SettingsScreenFixture f;
            QVERIFY(waitTask(f.notifier->set(Settings::proxyUrl, secretProxy)));
            QVERIFY(waitTask(f.notifier->set(Settings::proxyList, QStringList{u"http://bob:pw@10.0.0.3:3128"_s})));
            QVERIFY(waitTask(f.notifier->set(Settings::socketTimeout, 60)));
            QVERIFY(waitTask(f.notifier->set(Settings::geoBypass, true)));
            f.savePath = backup;
            auto flow = owned(f.services->openDataFlow(nullptr));
            Notices notices(*flow);
            flow->exportSettings();
            waitIdle(f);
            QCOMPARE(notices.said, QStringList{u"ok: "_s + translated(u"settingsBackup.exportSuccess"_s)});
        }
        const QByteArray file = readAll(backup);
        QVERIFY(!file.isEmpty());
        QVERIFY(!file.contains("s3cret"));
        QVERIFY(!file.contains("pw@"));
        QVERIFY(!file.contains("ann"));
        const Json parsed = Json::parse(file.toStdString());
        QCOMPARE(QString::fromStdString(parsed.begin().key()), u"app"_s);

        SettingsScreenFixture fresh;
        fresh.openPath = backup;
        auto flow = owned(fresh.services->openDataFlow(nullptr));
        Notices notices(*flow);
        flow->importSettings();
        waitIdle(fresh);
        QCOMPARE(notices.said, QStringList{u"ok: "_s + translated(u"settingsBackup.importSuccess"_s)});
        QCOMPARE(fresh.notifier->state().socketTimeout, 60);
        QVERIFY(fresh.notifier->state().geoBypass);
        QCOMPARE(fresh.notifier->state().proxyUrl, std::optional(u"socks5://10.0.0.2:1080"_s));
        QFile::remove(backup);
    }

    void badBackupsAreRefusedAndChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("padding");
        QTest::newRow("not JSON") << QByteArray("{app") << qint64(0);
        QTest::newRow("an array") << QByteArray("[1,2]") << qint64(0);
        QTest::newRow("no app") << QByteArray("{\"settings\":{\"settings_socket_timeout\":90}}") << qint64(0);
        QTest::newRow("settings as text") << QByteArray("{\"app\":\"Korvel\",\"settings\":\"x\"}") << qint64(0);
        QTest::newRow("deep nesting") << QByteArray("{\"app\":\"Korvel\",\"settings\":") + QByteArray(5000, '[') << qint64(0);
        QTest::newRow("over 4 MiB") << QByteArray("{\"app\":\"Korvel\",\"settings\":{\"settings_socket_timeout\":90}}")
                                    << qint64(4 * 1024 * 1024);
    }
    void badBackupsAreRefusedAndChangeNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, padding);
        SettingsScreenFixture f;
        QCOMPARE(importBackup(f, content + QByteArray(padding, ' ')),
                 QStringList{u"error: "_s + translated(u"settingsBackup.importError"_s)});
        QCOMPARE(f.notifier->state().socketTimeout, 30);
    }

    // Unknown keys and wrong types are skipped; an unusable download
    // folder is skipped and said; credentials never land.
    void aBackupIsTakenOnlyWhereItFits()
    {
        SettingsScreenFixture f;
        const QByteArray backup = "{\"app\":\"Korvel\",\"settings\":{\"settings_socket_timeout\":\"90\","
                                  "\"settings_max_retries\":7,\"unknown_key\":true,\"settings_download_path\":\"/root\","
                                  "\"settings_proxy_url\":\"http://eve:pw@10.0.0.4:8080\"}}";
        QCOMPARE(importBackup(f, backup), QStringList{u"warning: "_s + translated(u"settingsBackup.importSuccess"_s) + u' ' +
                                           translated(u"home.advancedDefaults.saveLocationMissing"_s)});
        QCOMPARE(f.notifier->state().maxRetries, 7);
        QCOMPARE(f.notifier->state().socketTimeout, 30);
        QVERIFY(!f.store().containsKey(u"unknown_key"_s));
        QCOMPARE(f.notifier->state().proxyUrl, std::optional(u"http://10.0.0.4:8080"_s));
        QVERIFY(f.notifier->state().downloadPath != u"/root"_s);
    }

    void aBackupWithPresetsReloadsThem()
    {
        SettingsScreenFixture f({{u"current_config"_s, u"{}"_s}});
        importBackup(f, "{\"app\":\"Korvel\",\"settings\":{\"active_preset_id\":\"best\"}}");
        QCOMPARE(f.presetReloads, 1);
        QVERIFY(!f.store().containsKey(u"current_config"_s));
    }

    void aCancelledDialogSaysNothing()
    {
        SettingsScreenFixture f;
        auto flow = owned(f.services->openDataFlow(nullptr));
        Notices notices(*flow);
        flow->exportSettings();
        flow->importSettings();
        waitIdle(f);
        QVERIFY(notices.said.isEmpty());
    }

    void aFailedExportSaysSoAndLeavesNoHalfFile()
    {
        SettingsScreenFixture f;
        f.savePath = f.home.filePath(u"missing/folder/backup.json"_s);
        auto flow = owned(f.services->openDataFlow(nullptr));
        Notices notices(*flow);
        flow->exportSettings();
        waitIdle(f);
        QCOMPARE(notices.said, QStringList{u"error: "_s + translated(u"settingsBackup.exportError"_s)});
        QVERIFY(!QFileInfo::exists(*f.savePath));
    }

    // The reset brings back the defaults, decoding and the fallback, and
    // keeps consent and presets.
    void aResetKeepsConsentAndPresets()
    {
        SettingsScreenFixture f({{u"telemetry_usage_enabled"_s, false},
                                 {u"format_presets"_s, u"[]"_s},
                                 {u"player.enableHardwareDecode"_s, false},
                                 {u"quality_fallback_enabled"_s, false},
                                 {u"dunvale_playlist_organization_suggestions_v1"_s, false}});
        QVERIFY(waitTask(f.notifier->set(Settings::socketTimeout, 90)));
        auto flow = owned(f.services->openDataFlow(nullptr));
        Notices notices(*flow);
        flow->resetToDefaults();
        waitIdle(f);
        QCOMPARE(notices.said, QStringList{u"ok: "_s + translated(u"settings.resetSuccess"_s)});
        QCOMPARE(f.notifier->state().socketTimeout, 30);
        QVERIFY(f.pages.hardwareDecode->state());
        QVERIFY(f.pages.qualityFallback->on());
        QVERIFY(!f.store().containsKey(u"dunvale_playlist_organization_suggestions_v1"_s));
        QVERIFY(f.pages.playlistSuggestions->on());
        QCOMPARE(f.store().getBool(u"telemetry_usage_enabled"_s), std::optional(false));
        QCOMPARE(f.store().getString(u"format_presets"_s), std::optional(u"[]"_s));
    }

    // The switch answers at once; a reset brings the suggestions back on,
    // and a refused one says so and shows what the store still holds.
    void playlistSuggestionsFlipAndReset()
    {
        SettingsScreenFixture f;
        PlaylistOrganizationSuggestions& suggestions = *f.pages.playlistSuggestions;
        QVERIFY(suggestions.on());
        QSignalSpy changed(&suggestions, &PlaylistOrganizationSuggestions::changed);
        auto writing = suggestions.set(false);
        QVERIFY(!suggestions.on());
        QCOMPARE(changed.count(), 1);
        waitTask(std::move(writing));
        QCOMPARE(f.store().getBool(u"dunvale_playlist_organization_suggestions_v1"_s), std::optional(false));
        waitTask(suggestions.reset());
        QVERIFY(suggestions.on());
        QVERIFY(!f.store().containsKey(u"dunvale_playlist_organization_suggestions_v1"_s));

        waitTask(suggestions.set(false));
        f.refuseWrites(true);
        try {
            waitTask(suggestions.reset());
            QFAIL("a refused reset must fail");
        } catch (const std::runtime_error& error) {
            QCOMPARE(QString::fromUtf8(error.what()), u"Storage refused the playlist suggestions reset"_s);
        }
        QVERIFY(!suggestions.on());
    }

    void aRefusedResetSaysSo()
    {
        SettingsScreenFixture f;
        auto flow = owned(f.services->openDataFlow(nullptr));
        Notices notices(*flow);
        f.refuseWrites(true);
        flow->resetToDefaults();
        waitIdle(f);
        QCOMPARE(notices.said, QStringList{u"error: "_s + translated(u"errors.unexpectedError"_s)});
    }

    // A reset asked while an import waits for its file runs after the
    // import, so the two sets of settings never mix.
    void aResetDuringAnImportWaitsForIt()
    {
        SettingsScreenFixture f;
        const QString path = f.home.filePath(u"backup.json"_s);
        writeFile(path, "{\"app\":\"Korvel\",\"settings\":{\"settings_socket_timeout\":90}}");
        f.openPath = path;
        QPromise<void> release;
        release.start();
        f.openHeld = release.future();
        auto flow = owned(f.services->openDataFlow(nullptr));
        Notices notices(*flow);
        flow->importSettings();
        QVERIFY(waitTask(f.notifier->set(Settings::maxRetries, 8)));
        flow->resetToDefaults();
        // One turn of the loop: the reset must still wait for the import.
        QCoreApplication::processEvents();
        QCOMPARE(f.notifier->state().maxRetries, 8);
        release.finish();
        waitIdle(f);
        QCOMPARE(notices.said, (QStringList{u"ok: "_s + translated(u"settingsBackup.importSuccess"_s),
                                            u"ok: "_s + translated(u"settings.resetSuccess"_s)}));
        QCOMPARE(f.notifier->state().socketTimeout, 30);
        QCOMPARE(f.notifier->state().maxRetries, 5);
    }

    void theUpdateCheckEndsInOneOfThree_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("up to date") << int(AppUpdateCheckOutcome::upToDate) << u"ok: settings.aboutUpToDate"_s << 0;
        QTest::newRow("available") << int(AppUpdateCheckOutcome::updateAvailable) << QString() << 1;
        QTest::newRow("failed") << int(AppUpdateCheckOutcome::failed) << u"error: home.updateCheckFailed"_s << 0;
    }
    void theUpdateCheckEndsInOneOfThree()
    {
        QFETCH(int, outcome);
        QFETCH(QString, toast);
        SettingsScreenFixture f;
        f.updateOutcome = AppUpdateCheckOutcome(outcome);
        QPromise<void> release;
        release.start();
        f.updateHeld = release.future();
        auto page = owned(f.services->openAboutPage(nullptr));
        QSignalSpy notices(page.get(), &SettingsAboutPage::notice);
        page->checkForUpdates();
        QVERIFY(page->checking());
        page->checkForUpdates();
        release.finish();
        QTRY_VERIFY(!page->checking());
        QTEST(f.updateDialogs, "dialogs");
        QStringList said;
        for (const QList<QVariant>& call : notices)
            said << (call.at(0).toBool() ? u"error: "_s : u"ok: "_s) + call.at(1).toString();
        const QStringList expected = toast.isEmpty() ? QStringList()
                                     : QStringList{toast.section(u' ', 0, 0) + u' ' + translated(toast.section(u' ', 1))};
        QCOMPARE(said, expected);
    }

    void aClosedAboutPageHearsNothing()
    {
        SettingsScreenFixture f;
        f.updateOutcome = AppUpdateCheckOutcome::updateAvailable;
        QPromise<void> release;
        release.start();
        f.updateHeld = release.future();
        auto page = owned(f.services->openAboutPage(nullptr));
        page->checkForUpdates();
        page.reset();
        release.finish();
        QTRY_COMPARE(f.updateChecksAnswered, 1);
        QCoreApplication::processEvents();
        QCOMPARE(f.updateDialogs, 0);
    }

    void theLinksOpenThroughTheDesktop()
    {
        SettingsScreenFixture f;
        auto page = owned(f.services->openAboutPage(nullptr));
        QStringList keys;
        for (const SettingsAboutLink& link : page->links()) {
            keys << link.key;
            page->open(link.url);
        }
        QCOMPARE(keys, (QStringList{u"settings_legal_terms"_s, u"settings_legal_privacy"_s, u"settings_contact"_s}));
        QCOMPARE(f.opened, (QList<QUrl>{QUrl(u"https://korvel.app/terms"_s), QUrl(u"https://korvel.app/privacy"_s),
                                        QUrl(u"mailto:support@korvel.app"_s)}));
        f.openerAccepts = false;
        const AppLogCapture log;
        page->open(u"mailto:support@korvel.app"_s);
        QTRY_VERIFY(log.text().contains(u"Could not open mailto destination"_s));
        QVERIFY(page->identity().startsWith(u'v'));
    }
};

KORVEL_TEST_CLASS(SettingsAdvancedPagesTest);

#include "tst_settings_advanced_pages.moc"
