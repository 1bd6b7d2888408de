/*
 * Checks how download options are resolved from layers and how they are stored as JSON. Resolving
 * starts from the settings, lets a platform override replace them and a preset override replace
 * both, while the JSON side writes a record to an object and reads it back. Both sides can be
 * limited to one part: file for the five output switches, fetch for the network, archive, filter
 * and limit values. The tests pin the key names and their order, so a renamed or moved key shows
 * up here.
 */
#include "features/download_model/domain/entities/download_options.h"
#include "features/settings/domain/settings_state.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {

// -1 for no override, else the override's value.
std::optional<bool> layer(int value) {
    // A 0 becomes an optional that holds false, not an empty one. That difference lets a layer
    // switch an option off instead of passing it on to the next layer.
    return value < 0 ? std::nullopt : std::optional<bool>(value != 0);
}

} // namespace

class DownloadOptionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void thePresetOverridesThePlatformWhichOverridesTheSetting_data() {
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("platform");
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("resolved");
        QTest::newRow("the setting alone") << -1 << -1 << true << true;
        QTest::newRow("the platform over the setting") << -1 << 0 << true << false;
        QTest::newRow("the preset over both") << 1 << 0 << false << true;
        // The preset's false counts as a choice, so the setting's true is not consulted; a
        // resolver that tested the value instead of its presence would give true here.
        QTest::newRow("a preset's off holds") << 0 << -1 << true << false;
    }
    void thePresetOverridesThePlatformWhichOverridesTheSetting() {
        QFETCH(int, preset);
        QFETCH(int, platform);
        QFETCH(bool, setting);
        QFETCH(bool, resolved);
        SettingsState settings;
        settings.forceRemux = setting;
        // Set opposite to forceRemux so that a mix-up of the two settings shows in one of the
        // comparisons below.
        settings.embedChapters = !setting;
        // After the settings the layers go strongest first: preset, then platform. Swapping them
        // would turn the row with preset 1 and platform 0 from true to false.
        const DownloadOptions options =
            resolveDownloadOptions(settings, DownloadOptionOverrides{.forceRemux = layer(preset)},
                                   DownloadOptionOverrides{.forceRemux = layer(platform)});
        QCOMPARE(options.forceRemux, resolved);
        // An option no layer sets is the setting's.
        QCOMPARE(options.embedChapters, !setting);
    }

    void everyOptionTakesItsOwnSetting() {
        SettingsState settings;
        settings.writeThumbnail = true;
        settings.embedThumbnail = false;
        settings.embedMetadata = true;
        settings.embedChapters = false;
        settings.forceRemux = true;
        settings.geoBypass = true;
        settings.geoBypassCountry = QStringLiteral("FR");
        settings.archiveEnabled = true;
        settings.dateAfter = QStringLiteral("20240101");
        settings.maxDuration = 600;
        settings.socketTimeout = 45;
        settings.maxRetries = 2;
        // Zero is a real value here and has to arrive as 0, not fall back to the record's default
        // of 10.
        settings.httpChunkSizeMb = 0;
        // Not the record's: the start sets the proxy and the segments itself.
        settings.proxyUrl = QStringLiteral("http://127.0.0.1:3128");
        settings.maxSegments = 8;
        // Fields left out of the expected record hold its defaults, so this also demands that
        // numSegments stays 1 although maxSegments is 8, and that no proxy is taken over.
        QCOMPARE(resolveDownloadOptions(settings), (DownloadOptions{.writeThumbnail = true,
                                                                    .embedThumbnail = false,
                                                                    .embedMetadata = true,
                                                                    .embedChapters = false,
                                                                    .forceRemux = true,
                                                                    .geoBypass = true,
                                                                    .geoBypassCountry = QStringLiteral("FR"),
                                                                    .archiveEnabled = true,
                                                                    .dateAfter = QStringLiteral("20240101"),
                                                                    .maxDuration = 600,
                                                                    .socketTimeout = 45,
                                                                    .maxRetries = 2,
                                                                    .httpChunkSizeMb = 0}));
        // One part alone leaves the other at the record's defaults.
        const DownloadOptions file = resolveDownloadOptions(settings, {}, {}, DownloadOptionPart::file);
        // The two empty arguments are the preset and platform layers. With the file part alone,
        // the timeout of 45 set above must not appear, and socketTimeout stays 30.
        QCOMPARE(file, (DownloadOptions{.writeThumbnail = true, .embedMetadata = true, .forceRemux = true}));
        const DownloadOptions fetch = resolveDownloadOptions(settings, {}, {}, DownloadOptionPart::fetch);
        QVERIFY(!fetch.writeThumbnail && !fetch.forceRemux);
        QCOMPARE(fetch.socketTimeout, 45);
    }

    void anOverridesLayerStartsUnset() {
        // An override has to start empty: if it began at the record's 30, it would beat the user's
        // timeout in each resolve.
        QCOMPARE(DownloadOptionOverrides{}.socketTimeout, std::nullopt);
        QCOMPARE(DownloadOptions{}.socketTimeout, 30);
        QCOMPARE(DownloadOptions{}.numSegments, 1);
    }

    void writesItsKeysAndReadsThemBack() {
        const DownloadOptions options{.writeThumbnail = true,
                                      .embedChapters = true,
                                      .forceRemux = true,
                                      .proxyUrl = QStringLiteral("socks5://127.0.0.1:1080"),
                                      .dateBefore = QStringLiteral("20250101"),
                                      .minDuration = 5,
                                      .numSegments = 3,
                                      .speedLimitBytes = 65536};
        Json file = Json::object();
        writeDownloadOptions(options, file, DownloadOptionPart::file);
        // Comparing the dumped text pins the key order as well as the values; switches that are
        // off are written as false, not left out.
        QCOMPARE(file.dump(), std::string(R"({"writeThumbnail":true,"embedThumbnail":false,"embedMetadata":false,)"
                                          R"("embedChapters":true,"forceRemux":true})"));
        Json fetch = Json::object();
        writeDownloadOptions(options, fetch, DownloadOptionPart::fetch);
        // Optionals without a value are written as null, and defaults such as 30, 5 and 10 are
        // written out as numbers.
        QCOMPARE(fetch.dump(),
                 std::string(R"({"proxyUrl":"socks5://127.0.0.1:1080","geoBypass":false,"geoBypassCountry":null,)"
                             R"("archiveEnabled":false,"archiveFile":null,"dateAfter":null,"dateBefore":"20250101",)"
                             R"("minDuration":5,"maxDuration":null,"socketTimeout":30,"maxRetries":5,)"
                             R"("httpChunkSizeMb":10,"numSegments":3,"speedLimitBytes":65536})"));
        Json whole = Json::object();
        writeDownloadOptions(options, whole);
        // Holds only if the parts share no key and together cover the whole: 5 file keys and 14
        // fetch keys make 19.
        QCOMPARE(whole.size(), file.size() + fetch.size());
        // Starts from values that differ from the stored ones, so reading must overwrite them:
        // embedMetadata goes from true to false and maxRetries from 9 to 5.
        DownloadOptions back{.embedMetadata = true, .maxRetries = 9};
        QVERIFY(readDownloadOptions(whole, back));
        QCOMPARE(back, options);
        // A part read alone leaves the other's fields as they were.
        DownloadOptions fileOnly{.socketTimeout = 7};
        // The text holds a socketTimeout of 30, yet the 7 stays because that key belongs to the
        // fetch part.
        QVERIFY(readDownloadOptions(whole, fileOnly, DownloadOptionPart::file));
        QCOMPARE(fileOnly, (DownloadOptions{.writeThumbnail = true, .embedChapters = true, .forceRemux = true,
                                            .socketTimeout = 7}));
    }

    void absentKeysKeepTheirValueAndAWrongTypeFails_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        // A null counts as absent on reading: the proxy already in the record survives it.
        QTest::newRow("absent and null") << R"({"forceRemux": true, "embedChapters": null, "proxyUrl": null})" << true;
        QTest::newRow("a number for a switch") << R"({"embedThumbnail": 1})" << false;
        QTest::newRow("a number for a text") << R"({"proxyUrl": 3128})" << false;
        QTest::newRow("a text for a count") << R"({"socketTimeout": "30"})" << false;
        // A fraction is refused, not cut down to 1.
        QTest::newRow("a real for a count") << R"({"speedLimitBytes": 1.5})" << false;
        QTest::newRow("a switch for an optional count") << R"({"minDuration": true})" << false;
    }
    void absentKeysKeepTheirValueAndAWrongTypeFails() {
        QFETCH(QString, text);
        QFETCH(bool, read);
        DownloadOptions kept{.embedMetadata = true, .proxyUrl = QStringLiteral("http://127.0.0.1:8080")};
        QCOMPARE(readDownloadOptions(Json::parse(text.toStdString()), kept), read);
        // After a failed read only the result is checked, so these tests promise nothing about
        // what the record then holds.
        if (read)
            QCOMPARE(kept, (DownloadOptions{.embedMetadata = true,
                                            .forceRemux = true,
                                            .proxyUrl = QStringLiteral("http://127.0.0.1:8080")}));
    }
};

KORVEL_TEST_CLASS(DownloadOptionsTest);

#include "tst_download_options.moc"
