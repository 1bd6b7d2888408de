#include "features/media_types/domain/media_preferences.h"
#include "features/settings/domain/platform_quality_preference.h"
#include "features/settings/domain/proxy_url.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {
const char* badDate = "{\"platform\":\"youtube\",\"qualityText\":\"x\",\"savedAt\":\"not a date\"}";
const char* realHeight =
    "{\"platform\":\"youtube\",\"qualityText\":\"x\",\"savedAt\":\"2026-01-01T00:00:00Z\","
    "\"maxResolution\":720.5}";
} // namespace

class SettingsValuesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void enumReadersFallBack() {
        QVERIFY(videoCodecFromDbString(QStringLiteral("H264")) == VideoCodecPreference::auto_);
        QVERIFY(videoCodecFromDbString(QStringLiteral("av1")) == VideoCodecPreference::av1);
        QVERIFY(containerFormatFromDbString(QStringLiteral("mp3")) == ContainerFormatPreference::mp4);
        QVERIFY(containerFormatFromDbString(std::nullopt) == ContainerFormatPreference::mp4);
        QVERIFY(qualityFromDbString(QStringLiteral("p1440")) == QualityPreference::auto_);
        QCOMPARE(toString(VideoCodecPreference::auto_), QStringLiteral("auto"));
        QCOMPARE(translationKey(ContainerFormatPreference::webm), QStringLiteral("settingsContainer.webm"));
    }

    void containerFromExtension_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("container");
        QTest::newRow("upper case file") << "Movie.MKV"
                                         << "mkv";
        QTest::newRow("blanks") << " .webm "
                                << "webm";
        QTest::newRow("two dots") << "archive.tar.flv"
                                  << "flv";
        QTest::newRow("bare") << "mp4"
                              << "mp4";
        QTest::newRow("audio") << "song.mp3"
                               << "";
        QTest::newRow("lone dot") << "."
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void containerFromExtension() {
        QFETCH(QString, text);
        QFETCH(QString, container);
        const auto value = containerFormatFromExtension(text);
        QCOMPARE(value ? toString(*value) : QString(), container);
    }

    void proxyUrls_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("http") << "  http://proxy.local:8080  " << true;
        QTest::newRow("socks with user") << "socks5://u:p%40@h:1080/" << true;
        QTest::newRow("ipv6") << "http://[::1]:3128" << true;
        QTest::newRow("no port") << "http://proxy.local" << false;
        QTest::newRow("port zero") << "http://h:0" << false;
        QTest::newRow("port too big") << "http://h:65536" << false;
        QTest::newRow("ftp") << "ftp://h:21" << false;
        QTest::newRow("path") << "http://h:80/x" << false;
        QTest::newRow("query") << "http://h:80?a" << false;
        QTest::newRow("space inside") << "http://h :80" << false;
        QTest::newRow("two at signs") << "http://a@b@h:80" << false;
        QTest::newRow("empty user") << "http://:p@h:80" << false;
        QTest::newRow("bad escape") << "http://u%zz@h:80" << false;
        QTest::newRow("no scheme") << "h:80" << false;
    }
    void proxyUrls() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto normalized = normalizeProxyUrl(text);
        QCOMPARE(normalized.has_value(), valid);
        if (valid)
            QCOMPARE(*normalized, text.trimmed());
    }

    void proxyPasswordsSplitAndJoin() {
        const ProxyPasswordSplit split = splitProxyPassword(QStringLiteral("http://user:s3cr%40t@h:8080"));
        QCOMPARE(split.withoutPassword, QStringLiteral("http://user@h:8080"));
        QCOMPARE(split.password, QStringLiteral("s3cr%40t"));
        QCOMPARE(withProxyPassword(split.withoutPassword, *split.password),
                 QStringLiteral("http://user:s3cr%40t@h:8080"));
        QCOMPARE(splitProxyPassword(QStringLiteral("http://h:1")).password, std::nullopt);
        QCOMPARE(withoutProxyUserInfo(QStringLiteral("http://user:pw@h:8080")),
                 QStringLiteral("http://h:8080"));
    }

    void platformPreferenceForm() {
        PlatformQualityPreference p;
        p.platform = VideoPlatform::youtube;
        p.qualityText = QStringLiteral("1080p");
        p.savedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
        QVERIFY(!p.hasFormatOverrides());
        QCOMPARE(p.toJson().size(), size_t(4));
        QVERIFY(p.toString().endsWith(QStringLiteral("type: MediaType.video)")));
        p.forceRemux = true;
        QVERIFY(p.hasFormatOverrides());
        QVERIFY(p.toString().endsWith(QStringLiteral(" +overrides)")));
        const auto back = PlatformQualityPreference::fromJson(p.toJson());
        QCOMPARE(back.savedAt, p.savedAt);
        QCOMPARE(back.forceRemux, true);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 PlatformQualityPreference::fromJson(Json::parse(badDate)));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 PlatformQualityPreference::fromJson(Json::parse(realHeight)));
    }
};

KORVEL_TEST_CLASS(SettingsValuesTest);

#include "tst_settings_values.moc"
