#include "features/download_model/domain/entities/download_options.h"
#include "features/settings/domain/settings_state.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {

// -1 for no override, else the override's value.
std::optional<bool> layer(int value) {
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
        QTest::newRow("a preset's off holds") << 0 << -1 << true << false;
    }
    void thePresetOverridesThePlatformWhichOverridesTheSetting() {
        QFETCH(int, preset);
        QFETCH(int, platform);
        QFETCH(bool, setting);
        QFETCH(bool, resolved);
        SettingsState settings;
        settings.forceRemux = setting;
        settings.embedChapters = !setting;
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
        QCOMPARE(resolveDownloadOptions(settings), (DownloadOptions{.writeThumbnail = true,
                                                                    .embedThumbnail = false,
                                                                    .embedMetadata = true,
                                                                    .embedChapters = false,
                                                                    .forceRemux = true}));
    }

    void writesItsKeysAndReadsThemBack() {
        const DownloadOptions options{.writeThumbnail = true, .embedChapters = true, .forceRemux = true};
        Json object = Json::object();
        writeDownloadOptions(options, object);
        QCOMPARE(object.dump(), std::string(R"({"writeThumbnail":true,"embedThumbnail":false,"embedMetadata":false,)"
                                            R"("embedChapters":true,"forceRemux":true})"));
        DownloadOptions back{.embedMetadata = true};
        QVERIFY(readDownloadOptions(object, back));
        QCOMPARE(back, options);
    }

    void absentKeysKeepTheirValueAndAWrongTypeFails() {
        DownloadOptions kept{.embedMetadata = true};
        QVERIFY(readDownloadOptions(Json::parse(R"({"forceRemux": true, "embedChapters": null})"), kept));
        QCOMPARE(kept, (DownloadOptions{.embedMetadata = true, .forceRemux = true}));
        QVERIFY(!readDownloadOptions(Json::parse(R"({"embedThumbnail": 1})"), kept));
    }
};

KORVEL_TEST_CLASS(DownloadOptionsTest);

#include "tst_download_options.moc"
