#include "core/errors/app_exception.h"
#include "features/settings/data/settings_fixture.h"
#include "features/settings/domain/settings_catalog.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
namespace K = Settings;

class SettingsDatasourceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyStoreAnswersAbsentValues() {
        DatasourceFixture f;
        const auto& ds = *f.datasource;
        QVERIFY(!ds.hasStoredSettings());
        QVERIFY(ds.read(K::minimizeToTray));
        QCOMPARE(ds.readIfStored(K::downloadPath), std::nullopt);
        QVERIFY(ds.read(K::videoCodecPreference) == VideoCodecPreference::auto_);
        QCOMPARE(ds.getSubtitlesLanguages(), QStringList{QStringLiteral("en")});
        QCOMPARE(ds.getQuietHoursStart(), 1320);
        QCOMPARE(ds.getQuietHoursEnd(), 420);
        QCOMPARE(ds.read(K::filenameTemplate), QStringLiteral("%(title)s.%(ext)s"));
        QVERIFY(ds.getPlatformPreferences().empty());
        QCOMPARE(K::all().size(), 70);
    }

    void readRules() {
        DatasourceFixture f({{K::locale, text("de_AT")},
                             {K::olderSystemPipEnabled, flag(false)},
                             {K::quietHoursStartHour, whole(30)},
                             {K::quietHoursEnd, whole(2000)},
                             {K::themeMode, text("Dark")},
                             {K::downloadsViewMode, text("tiles")},
                             {K::downloadEngine, text("auto")}});
        const auto& ds = *f.datasource;
        QCOMPARE(ds.getSubtitlesLanguages(), QStringList{QStringLiteral("de")});
        QVERIFY(!ds.getSystemPipEnabled());
        QVERIFY(ds.hasStoredSettings());
        QCOMPARE(ds.getQuietHoursStart(), 1380);
        QCOMPARE(ds.getQuietHoursEnd(), 1439);
        QVERIFY(ds.read(K::themeMode) == ThemeMode::system);
        QCOMPARE(ds.getDownloadsViewMode(), QStringLiteral("list"));
        QVERIFY(ds.getDownloadEngine() == DownloadEngine::ytdlpOnly);
    }

    void mistypedValueReadsAsAbsent() {
        DatasourceFixture f({{K::minimizeToTray, text("yes")}, {K::maxRetries, text("7")}});
        QVERIFY(f.datasource->read(K::minimizeToTray));
        QCOMPARE(f.datasource->read(K::maxRetries), 5);
    }

    void savesAndClamps() {
        DatasourceFixture f;
        auto& ds = *f.datasource;
        QVERIFY(QCoro::waitFor(ds.save(K::quietHoursStart, -5)));
        QCOMPARE(f.store().getInt(K::quietHoursStart), 0);
        QVERIFY(QCoro::waitFor(ds.save(K::geoBypassCountry, QStringLiteral("DE"))));
        QVERIFY(QCoro::waitFor(ds.save(K::geoBypassCountry, QString())));
        QVERIFY(!f.store().containsKey(K::geoBypassCountry));
        QVERIFY(QCoro::waitFor(ds.save(K::downloadsViewMode, QStringLiteral("tiles"))));
        QCOMPARE(f.store().getString(K::downloadsViewMode), QStringLiteral("tiles"));
        const PortableQualityTarget target720{.fileType = DownloadFileType::video, .targetHeight = 720};
        QVERIFY(QCoro::waitFor(ds.save(K::defaultDownloadQualityTarget, target720)));
        QVERIFY(ds.read(K::defaultDownloadQualityTarget) == target720);
    }

    void proxyListRules() {
        DatasourceFixture f({{K::proxyList, text("http://a:1")}});
        auto& ds = *f.datasource;
        QVERIFY(!QCoro::waitFor(ds.save(K::proxyList, {QString(), QStringLiteral("nonsense")})));
        QCOMPARE(f.store().getString(K::proxyList), QStringLiteral("http://a:1"));
        QVERIFY(QCoro::waitFor(ds.save(K::proxyList, {QStringLiteral("  "), QString()})));
        QVERIFY(!f.store().containsKey(K::proxyList));
        QVERIFY(!QCoro::waitFor(ds.save(K::proxyUrl, QStringLiteral("http://no-port"))));
    }

    void proxyPasswordsNeverReachThePreferences() {
        DatasourceFixture f;
        auto& ds = *f.datasource;
        QVERIFY(QCoro::waitFor(ds.save(K::proxyUrl, QStringLiteral(" http://bob:hunter2@proxy:8080 "))));
        QVERIFY(QCoro::waitFor(ds.save(
            K::proxyList, {QStringLiteral("socks5://amy:pw@h2:1080"), QStringLiteral("http://h3:3")})));
        QCOMPARE(f.store().getString(K::proxyUrl), QStringLiteral("http://bob@proxy:8080"));
        QCOMPARE(f.store().getString(K::proxyList), QStringLiteral("socks5://amy@h2:1080\nhttp://h3:3"));
        QCOMPARE(ds.getProxyUrl(), QStringLiteral("http://bob:hunter2@proxy:8080"));
        QCOMPARE(ds.getProxyList(),
                 QStringList({QStringLiteral("socks5://amy:pw@h2:1080"), QStringLiteral("http://h3:3")}));
        // A fresh datasource over the same stores reads the passwords back.
        SettingsLocalDatasource again(std::make_shared<RefusalSafePreferences>(f.memory.store), f.secrets);
        QCoro::waitFor(again.reload());
        QCOMPARE(again.getProxyUrl(), QStringLiteral("http://bob:hunter2@proxy:8080"));
        // Clearing the proxy forgets its password.
        QVERIFY(QCoro::waitFor(ds.save(K::proxyUrl, std::nullopt)));
        QVERIFY(!f.secrets->values()
                     .value(QStringLiteral("settings_proxy_credentials"))
                     .contains(QStringLiteral("hunter2")));
    }

    void clearTextPasswordsAreMovedOnLoad() {
        DatasourceFixture f({{K::proxyUrl, text("http://u:old@h:1")}});
        QCOMPARE(f.store().getString(K::proxyUrl), QStringLiteral("http://u@h:1"));
        QCOMPARE(f.datasource->getProxyUrl(), QStringLiteral("http://u:old@h:1"));
    }

    void failingSecretStoreKeepsTheOldProxy() {
        DatasourceFixture f({{K::proxyUrl, text("http://h:1")}});
        f.secrets->setFailWrites(true);
        QVERIFY(errorIs<AppException>(
            failureOf(f.datasource->save(K::proxyUrl, QStringLiteral("http://u:p@h2:2")))));
        QCOMPARE(f.store().getString(K::proxyUrl), QStringLiteral("http://h:1"));
    }

    void platformPreferencesSurviveAnUnreadableEntry() {
        const char* stored =
            R"({"tiktok": {"platform": "tiktok", "qualityText": "720p", "savedAt": "not a date"},
            "youtube": {"platform": "youtube", "qualityText": "1080p", "mediaType": "video",
                        "savedAt": "2026-01-01T00:00:00.000Z"},
            "myspace": {"platform": "myspace", "qualityText": "x", "savedAt": "2026-01-01T00:00:00.000Z"}})";
        DatasourceFixture f({{K::platformPreferences, PreferenceValue(QString::fromUtf8(stored))}});
        const PlatformPreferenceMap map = f.datasource->getPlatformPreferences();
        QCOMPARE(map.size(), size_t(2));
        QVERIFY(map.at(0).first == VideoPlatform::youtube);
        QVERIFY(map.at(1).first == VideoPlatform::unknown);

        PlatformQualityPreference vimeo;
        vimeo.platform = VideoPlatform::vimeo;
        vimeo.qualityText = QStringLiteral("480p");
        vimeo.savedAt = QDateTime::currentDateTime();
        QVERIFY(QCoro::waitFor(f.datasource->savePlatformPreference(VideoPlatform::vimeo, vimeo)));
        const Json saved = Json::parse(f.store().getString(K::platformPreferences)->toStdString());
        QVERIFY(saved.contains("tiktok"));
        QCOMPARE(saved["tiktok"]["savedAt"].get<std::string>(), std::string("not a date"));
        QCOMPARE(saved.size(), size_t(4));
    }

    void clearAllGoesOnAfterARefusal() {
        DatasourceFixture f({{K::minimizeToTray, flag(false)},
                             {K::maxRetries, whole(3)},
                             {QStringLiteral("unrelated"), flag(true)}});
        f.memory.backend->refuseWritesOfKey(K::minimizeToTray);
        QVERIFY(!QCoro::waitFor(f.datasource->clearAll()));
        QVERIFY(!f.store().containsKey(K::maxRetries));
        QVERIFY(f.store().containsKey(QStringLiteral("unrelated")));
    }
};

KORVEL_TEST_CLASS(SettingsDatasourceTest);

#include "tst_settings_datasource.moc"
