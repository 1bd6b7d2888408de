/*
 * Feeds a preset matcher and a label parser small hand-built lists of qualities and checks which
 * entry, if any, comes back. The matcher cases are table rows: each row holds the offered list, a
 * preset, the expected outcome kind and the index of the expected pick. Qt Test runs the data slot
 * first and then calls the matching test slot once per row. Scope handling has its own plain test,
 * because it depends on the platform argument that the table keeps fixed.
 */
#include "features/settings/domain/builtin_presets.h"
#include "features/download_model/domain/services/preset_quality_matcher.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

// Table columns carry values through Qt's meta-type system. The macro has to stand outside any
// namespace, which is why the type names are fully qualified here.
Q_DECLARE_METATYPE(QList<korvel::Quality>)
Q_DECLARE_METATYPE(korvel::FormatPresetExtended)

namespace {
Quality videoQuality(const char* label) {
    return {.qualityText = QString::fromUtf8(label), .mediaType = MediaType::video};
}
Quality audioQuality(std::optional<double> tbr) {
    return {.qualityText = QStringLiteral("audio"), .mediaType = MediaType::audio, .tbr = tbr};
}

// A limit of 0 stands for no limit in the rows below.
FormatPresetExtended videoPreset(int limit, FormatPresetFallback fallback, const char* container = "auto") {
    FormatPresetExtended p;
    p.maxResolution = limit;
    p.fallbackBehavior = fallback;
    p.containerFormat = QString::fromUtf8(container);
    return p;
}

FormatPresetExtended audioPreset(AudioQualityIntent intent, std::optional<int> bitrate) {
    FormatPresetExtended p;
    p.audioOnly = true;
    p.audioQualityIntent = intent;
    p.audioBitrate = bitrate;
    // Runs last so that it sees the finished audio fields.
    p.applyAudioInvariant();
    return p;
}
} // namespace

class PresetQualityMatcherTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void picks_data() {
        // Rows must stream their values in this column order and with these exact types, hence the
        // int casts on the kind. An index of -1 means no pick is expected.
        QTest::addColumn<QList<Quality>>("offered");
        QTest::addColumn<FormatPresetExtended>("preset");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("pickedIndex");
        using K = PresetMatchOutcome::Kind;
        using F = FormatPresetFallback;
        // Two entries share 1080p, so the container has to decide: the default preset takes index
        // 3 although the webm entry is offered earlier.
        const QList<Quality> fourK{videoQuality("2160p"), videoQuality("1440p"), videoQuality("1080p webm"), videoQuality("1080p mp4")};
        QTest::newRow("container preferred") << fourK << defaultBuiltinPreset() << int(K::matched) << 3;
        // No label mentions mkv, yet index 2 is still matched, so the container is a preference
        // and not a filter.
        QTest::newRow("container missing")
            << fourK << videoPreset(1080, F::nearest, "mkv") << int(K::matched) << 2;
        // 1440p and 720p both lie 360 lines from the 1080 limit. Nearest settles that on the lower
        // side, while higher goes up to 1440p.
        const QList<Quality> noExact{videoQuality("1440p"), videoQuality("720p"), videoQuality("480p")};
        QTest::newRow("nearest below") << noExact << videoPreset(1080, F::nearest) << int(K::matched) << 1;
        QTest::newRow("higher") << noExact << videoPreset(1080, F::higher) << int(K::matched) << 0;
        QTest::newRow("block") << noExact << videoPreset(1080, F::block) << int(K::blocked) << -1;
        QTest::newRow("higher none above") << QList<Quality>{videoQuality("720p"), videoQuality("480p")}
                                           << videoPreset(1080, F::higher) << int(K::noCandidate) << -1;
        // With nothing at or below the limit, nearest still matches and takes the lowest entry
        // above it.
        QTest::newRow("nearest above only") << QList<Quality>{videoQuality("2160p"), videoQuality("1440p")}
                                            << videoPreset(1080, F::nearest) << int(K::matched) << 1;
        // "4K" counts as 2160 and beats 720p; "source" yields no height and loses although it is
        // offered first.
        QTest::newRow("no limit, unlabeled last")
            << QList<Quality>{videoQuality("source"), videoQuality("720p"), videoQuality("4K")} << videoPreset(0, F::nearest)
            << int(K::matched) << 2;
        QTest::newRow("empty") << QList<Quality>{} << videoPreset(0, F::nearest) << int(K::noCandidate) << -1;
        QTest::newRow("audio preset over video")
            << QList<Quality>{videoQuality("720p")} << audioPreset(AudioQualityIntent::bestAvailable, std::nullopt)
            << int(K::noCandidate) << -1;
        const QList<Quality> tbrs{audioQuality(48), audioQuality(129.6), audioQuality(160)};
        // The bound is not strict: 129.6 is 1.6 away from 128 and wins over 48, which is below the
        // bound but 80 away.
        QTest::newRow("bounded automatic")
            << tbrs << audioPreset(AudioQualityIntent::boundedAutomatic, 128) << int(K::matched) << 1;
        QTest::newRow("explicit 320")
            << QList<Quality>{audioQuality(128), audioQuality(256), audioQuality(320.4)}
            << audioPreset(AudioQualityIntent::explicitBitrate, 320) << int(K::matched) << 2;
        QTest::newRow("best") << QList<Quality>{audioQuality(129.6), audioQuality(std::nullopt)}
                              << audioPreset(AudioQualityIntent::bestAvailable, std::nullopt)
                              << int(K::matched) << 0;
        // 96 and 160 are both 32 away from 128, so the earlier entry wins.
        QTest::newRow("tie keeps offered order")
            << QList<Quality>{audioQuality(96), audioQuality(160)} << audioPreset(AudioQualityIntent::boundedAutomatic, 128)
            << int(K::matched) << 0;
    }
    void picks() {
        QFETCH(QList<Quality>, offered);
        QFETCH(FormatPresetExtended, preset);
        QFETCH(int, kind);
        QFETCH(int, pickedIndex);
        const PresetMatchOutcome outcome =
            PresetQualityMatcher::match(offered, preset, VideoPlatform::youtube);
        QCOMPARE(int(outcome.kind), kind);
        // The kind check above returns on failure, so the optional quality is only read once a
        // match is confirmed. Audio entries all share one label, which makes tbr the only field
        // that tells them apart.
        if (pickedIndex >= 0) {
            QCOMPARE(outcome.quality->qualityText, offered.at(pickedIndex).qualityText);
            QCOMPARE(outcome.quality->tbr, offered.at(pickedIndex).tbr);
        }
    }

    void scopeIsCheckedFirst() {
        FormatPresetExtended scoped;
        scoped.platformScope = QStringLiteral("youtube");
        // The empty offer would otherwise end as noCandidate, so this result proves that scope is
        // tested before candidates.
        QVERIFY(PresetQualityMatcher::match({}, scoped, VideoPlatform::tiktok).kind ==
                PresetMatchOutcome::Kind::scopeMismatch);
        scoped.platformScope = QString();
        QVERIFY(PresetQualityMatcher::match({videoQuality("720p")}, scoped, VideoPlatform::tiktok).kind ==
                PresetMatchOutcome::Kind::matched);
    }

    void heightsFromLabels_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("height");
        // The frame rate after the "p" must not be mistaken for a height. In the pairs below, the
        // second number is the height.
        QTest::newRow("p") << "1080p60" << 1080;
        QTest::newRow("pair") << "1920x1080" << 1080;
        QTest::newRow("times sign") << QString::fromUtf8("3840 × 2160") << 2160;
        QTest::newRow("4k word") << "Best 4K" << 2160;
        // "4k" counts only as a separate word; -1 stands for an empty result.
        QTest::newRow("inside a word") << "work4k" << -1;
        QTest::newRow("nothing") << "audio only" << -1;
    }
    void heightsFromLabels() {
        QFETCH(QString, label);
        QFETCH(int, height);
        QCOMPARE(QualityResolutionParser::heightForQuality({.qualityText = label, .mediaType = MediaType::video}).value_or(-1), height);
    }
};

KORVEL_TEST_CLASS(PresetQualityMatcherTest);

#include "tst_preset_quality_matcher.moc"
