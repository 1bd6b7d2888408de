#include "features/settings/domain/builtin_presets.h"
#include "features/settings/domain/format_preset.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {
FormatPresetExtended read(const char* json) {
    return FormatPresetExtended::fromJson(Json::parse(json));
}
} // namespace

class FormatPresetTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyObjectReadsTheDefaults() {
        const FormatPresetExtended p = read("{}");
        QCOMPARE(p.id, QString());
        QCOMPARE(p.name, QStringLiteral("Untitled"));
        QVERIFY(!p.isBuiltIn && !p.audioOnly);
        QCOMPARE(p.containerFormat, QStringLiteral("mp4"));
        QVERIFY(p.audioQualityIntent == AudioQualityIntent::boundedAutomatic);
        QCOMPARE(p.audioBitrate, 128);
        QCOMPARE(p.preferredAudioLanguage, QStringLiteral("vi"));
        QVERIFY(p.subtitleTrackFallback == SubtitleTrackFallback::skip);
        QVERIFY(p.playbackTarget == std::nullopt);
        QCOMPARE(p.schemaVersion, 4);
        QVERIFY(p.createdAt.secsTo(QDateTime::currentDateTime()) < 60);
    }

    void audioQualityIsDerived_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("intent");
        QTest::addColumn<int>("bitrate");
        using I = AudioQualityIntent;
        QTest::newRow("older bitrate") << R"({"audioBitrate": 192})" << int(I::explicitBitrate) << 192;
        QTest::newRow("zero") << R"({"audioBitrate": 0})" << int(I::boundedAutomatic) << 128;
        QTest::newRow("negative") << R"({"audioBitrate": -5})" << int(I::boundedAutomatic) << 128;
        QTest::newRow("best drops bitrate")
            << R"({"audioQualityIntent": "bestAvailable", "audioBitrate": 320})" << int(I::bestAvailable)
            << -1;
        QTest::newRow("explicit without bitrate")
            << R"({"audioQualityIntent": "explicitBitrate"})" << int(I::boundedAutomatic) << 128;
    }
    void audioQualityIsDerived() {
        QFETCH(QString, json);
        QFETCH(int, intent);
        QFETCH(int, bitrate);
        const FormatPresetExtended p = read(json.toUtf8().constData());
        QCOMPARE(int(p.audioQualityIntent), intent);
        QCOMPARE(p.audioBitrate.value_or(-1), bitrate);
    }

    void typedFieldsAreCheckedEnumsAreLenient() {
        QCOMPARE(read(R"({"maxResolution": 1080.9})").maxResolution, 1080);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, read(R"({"maxResolution": "1080"})"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, read(R"({"name": 5})"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, read(R"({"isBuiltIn": "yes"})"));
        const FormatPresetExtended p = read(R"({"playbackTarget": "toaster", "fallbackBehavior": 3})");
        QVERIFY(p.playbackTarget == std::nullopt);
        QVERIFY(p.fallbackBehavior == FormatPresetFallback::nearest);
    }

    void jsonRoundTripKeepsEveryField() {
        for (FormatPresetExtended p : canonicalBuiltinPresets()) {
            p.saveLocation = QStringLiteral("/data/x");
            p.playbackTarget = PlaybackPlatformTarget::ios;
            p.platformScope = QStringLiteral("youtube");
            const Json json = p.toJson();
            QCOMPARE(json.size(), size_t(33));
            QCOMPARE(FormatPresetExtended::fromJson(json).toJson().dump(), json.dump());
        }
        QCOMPARE(toQString(canonicalBuiltinPresets().first().toJson()["createdAt"].get<std::string>()),
                 QStringLiteral("2026-05-05T00:00:00.000Z"));
    }

    void audioCopyRules() {
        FormatPresetExtended bounded;
        FormatPresetExtended copy = bounded.copyWithAudio(std::nullopt, std::optional<int>(256));
        QVERIFY(copy.audioQualityIntent == AudioQualityIntent::explicitBitrate);
        QCOMPARE(copy.audioBitrate, 256);
        copy = copy.copyWithAudio(AudioQualityIntent::bestAvailable, std::nullopt);
        QCOMPARE(copy.audioBitrate, std::nullopt);
        copy = copy.copyWithAudio(AudioQualityIntent::boundedAutomatic, std::optional<int>(64));
        QCOMPARE(copy.audioBitrate, 128);
    }

    void audioOptions() {
        const AudioQualityChoice explicit128{AudioQualityIntent::explicitBitrate, 128};
        QCOMPARE(AudioQualityChoice::optionsIncluding(explicit128).size(), 11);
        const auto withOdd = AudioQualityChoice::optionsIncluding({AudioQualityIntent::explicitBitrate, 500});
        QCOMPARE(withOdd.size(), 12);
        QCOMPARE(withOdd.at(2).bitrate, 500);
        const auto with200 = AudioQualityChoice::optionsIncluding({AudioQualityIntent::explicitBitrate, 200});
        QCOMPARE(with200.at(4).bitrate, 200);
    }

    void playbackTargetChoices() {
        QVERIFY(playbackTargetFromFormatChoice(QStringLiteral("platform:ios")) ==
                PlaybackPlatformTarget::ios);
        QVERIFY(playbackTargetFromFormatChoice(QStringLiteral("platform:")) == std::nullopt);
        QVERIFY(playbackTargetFromFormatChoice(QStringLiteral("mp4")) == std::nullopt);
    }

    void builtinsAreTheSixInOrder() {
        QStringList ids;
        for (const auto& p : canonicalBuiltinPresets())
            ids.append(p.id);
        QCOMPARE(ids, QStringList({QStringLiteral("auto"), QStringLiteral("1080p_mp4"),
                                   QStringLiteral("720p_compact"), QStringLiteral("audio_mp3_320"),
                                   QStringLiteral("4k_max"), QStringLiteral("archive")}));
        const auto audio = canonicalBuiltinPresets().at(3);
        QCOMPARE(audio.audioBitrate, 320);
        QVERIFY(audio.audioOnly);
        QCOMPARE(canonicalBuiltinPresets().at(5).embedChapters, true);
    }
};

KORVEL_TEST_CLASS(FormatPresetTest);

#include "tst_format_preset.moc"
