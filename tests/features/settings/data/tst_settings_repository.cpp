#include "core/config/brand_config.h"
#include "features/settings/data/settings_fixture.h"
#include "features/settings/data/settings_repository_impl.h"
#include "features/settings/domain/settings_catalog.h"
#include "support/test_registry.h"

#include <QTest>
#include <limits>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;
namespace K = Settings;

namespace {
std::optional<SettingsState> load(PreferenceEntries entries, const BrandConfig& brand = KorvelBrand()) {
    DatasourceFixture f(std::move(entries));
    SettingsRepositoryImpl repository(f.datasource, brand);
    return QCoro::waitFor(repository.loadSettings());
}
} // namespace

class SettingsRepositoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A load still running when its repository goes finishes from what it holds.
    void loadingOutlivesItsRepository() {
        DatasourceFixture f({{K::maxConcurrentDownloads.key, whole(5)}});
        const KorvelBrand brand;
        auto repository = std::make_unique<SettingsRepositoryImpl>(f.datasource, brand);
        auto loading = repository->loadSettings();
        repository.reset();
        const std::optional<SettingsState> state = QCoro::waitFor(std::move(loading));
        QVERIFY(state);
        QCOMPARE(state->maxConcurrentDownloads, 5);
    }

    void storedValuesReadByKind_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QVariant>("loaded");
        QTest::newRow("switch") << K::forceRemux.key << QVariant(true) << QByteArray("forceRemux")
                                << QVariant(true);
        QTest::newRow("mistyped switch reads as absent")
            << K::minimizeToTray.key << QVariant(u"no"_s) << QByteArray("minimizeToTray") << QVariant(true);
        QTest::newRow("number") << K::maxRetries.key << QVariant(qint64(9)) << QByteArray("maxRetries")
                                << QVariant(9);
        QTest::newRow("number beyond an int")
            << K::maxResolution.key << QVariant(qint64(1) << 40) << QByteArray("maxResolution")
            << QVariant(std::numeric_limits<int>::max());
        QTest::newRow("absent number")
            << K::subtitlesFormat.key << QVariant(u"vtt"_s) << QByteArray("socketTimeout") << QVariant(30);
        QTest::newRow("text") << K::subtitlesFormat.key << QVariant(u"vtt"_s) << QByteArray("subtitlesFormat")
                              << QVariant(u"vtt"_s);
        QTest::newRow("enum by name")
            << K::themeMode.key << QVariant(u"light"_s) << QByteArray("themeMode") << QVariant(u"light"_s);
        QTest::newRow("enum name in another case")
            << K::themeMode.key << QVariant(u"Light"_s) << QByteArray("themeMode") << QVariant(u"system"_s);
        QTest::newRow("unknown enum name") << K::containerFormatPreference.key << QVariant(u"zip"_s)
                                           << QByteArray("containerFormatPreference") << QVariant(u"mp4"_s);
        QTest::newRow("optional text") << K::geoBypassCountry.key << QVariant(u"DE"_s)
                                       << QByteArray("geoBypassCountry") << QVariant(u"DE"_s);
        QTest::newRow("list") << K::sponsorBlockCategories.key << QVariant(QStringList{u"intro"_s})
                              << QByteArray("sponsorBlockCategories") << QVariant(QStringList{u"intro"_s});
        QTest::newRow("list kept as lines of text")
            << K::proxyList.key << QVariant(u"http://a:1\nbad\nhttp://b:2"_s) << QByteArray("proxyList")
            << QVariant(QStringList{u"http://a:1"_s, u"http://b:2"_s});
    }
    void storedValuesReadByKind() {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QByteArray, field);
        QFETCH(QVariant, loaded);
        const auto value =
            stored.metaType().id() == QMetaType::Bool          ? PreferenceValue(stored.toBool())
            : stored.metaType().id() == QMetaType::LongLong    ? PreferenceValue(stored.toLongLong())
            : stored.metaType().id() == QMetaType::QStringList ? PreferenceValue(stored.toStringList())
                                                               : PreferenceValue(stored.toString());
        const auto state = load({{key, value}});
        QVERIFY(state);
        const QMetaObject& meta = SettingsState::staticMetaObject;
        QCOMPARE(meta.property(meta.indexOfProperty(field)).readOnGadget(&*state), loaded);
    }

    void nothingStoredGivesNone() {
        QVERIFY(!load({}));
        QVERIFY(!load({{K::locale, text("de")}, {K::cookieImportBrowser, text("chrome")}}));
    }

    void olderQualityFillsTheDefaultSelection_data() {
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("storedFileType");
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<QString>("intent");
        QTest::addColumn<int>("height");
        QTest::newRow("p720") << "p720"
                              << ""
                              << "video"
                              << "specific" << 720;
        QTest::newRow("audio only") << "audioOnly"
                                    << ""
                                    << "audio"
                                    << "recommended" << -1;
        QTest::newRow("best") << "best"
                              << ""
                              << "video"
                              << "bestAvailable" << -1;
        QTest::newRow("stored type wins") << "p1080"
                                          << "image"
                                          << "image"
                                          << "specific" << 1080;
    }
    void olderQualityFillsTheDefaultSelection() {
        QFETCH(QString, quality);
        QFETCH(QString, storedFileType);
        QFETCH(QString, fileType);
        QFETCH(QString, intent);
        QFETCH(int, height);
        PreferenceEntries entries{{K::preferredQuality, PreferenceValue(quality)}};
        if (!storedFileType.isEmpty())
            entries.emplace_back(K::defaultDownloadFileType, PreferenceValue(storedFileType));
        const auto state = load(entries);
        QVERIFY(state);
        QCOMPARE(toString(state->defaultDownloadFileType), fileType);
        QCOMPARE(toString(state->defaultDownloadQualityIntent), intent);
        QCOMPARE(state->defaultDownloadQualityTarget
                     ? state->defaultDownloadQualityTarget->targetHeight.value_or(0)
                     : -1,
                 height);
        QCOMPARE(state->maxConcurrentDownloads, 3);
        QCOMPARE(state->downloadPath, QStringLiteral("~/Downloads"));
    }

    void loadedValuesAreTakenAsStored() {
        const auto state = load({{K::downloadEngine, text("auto")},
                                 {K::maxConcurrentDownloads, whole(50)},
                                 {K::downloadPath, text("/data/dl")}});
        QVERIFY(state);
        QVERIFY(state->downloadEngine == DownloadEngine::ytdlpOnly);
        QCOMPARE(state->maxConcurrentDownloads, 50);
        // Absent keys take the getters' values, which differ from the default record.
        QVERIFY(state->videoCodecPreference == VideoCodecPreference::auto_);
        QVERIFY(state->audioCodecPreference == AudioCodecPreference::auto_);
    }

    void oneMistypedKeyKeepsEveryOtherSetting() {
        const auto state =
            load({{K::minimizeToTray, text("no")}, {K::maxRetries, whole(9)}, {K::forceRemux, flag(true)}});
        QVERIFY(state);
        QVERIFY(state->minimizeToTray);
        QCOMPARE(state->maxRetries, 9);
        QVERIFY(state->forceRemux);
    }

    // A save through a setting keeps its stored form, and a read through the
    // same setting gives the value back.
    void savedSettingsReadBack() {
        DatasourceFixture f;
        SettingsRepositoryImpl repository(f.datasource, KorvelBrand());
        QVERIFY(QCoro::waitFor(repository.save(K::themeMode, ThemeMode::dark)));
        QCOMPARE(f.store().getString(K::themeMode), u"dark"_s);
        QVERIFY(repository.read(K::themeMode) == ThemeMode::dark);
        QVERIFY(QCoro::waitFor(repository.save(K::quietHoursStart, 5000)));
        QCOMPARE(repository.read(K::quietHoursStart), 1439);
        QVERIFY(QCoro::waitFor(repository.save(K::geoBypassCountry, u"DE"_s)));
        QVERIFY(QCoro::waitFor(repository.save(K::geoBypassCountry, std::nullopt)));
        QVERIFY(!f.store().containsKey(K::geoBypassCountry));
        QCOMPARE(repository.read(K::geoBypassCountry), std::nullopt);
    }

    void dunvaleNeverLoadsGeoBypass() {
        const PreferenceEntries entries{{K::geoBypass, flag(true)}, {K::geoBypassCountry, text("DE")}};
        QVERIFY(load(entries)->geoBypass);
        const auto dunvale = load(entries, DunvaleBrand());
        QVERIFY(!dunvale->geoBypass);
        QCOMPARE(dunvale->geoBypassCountry, std::nullopt);
    }
};

KORVEL_TEST_CLASS(SettingsRepositoryTest);

#include "tst_settings_repository.moc"
