/*
 * Checks when a set of offered qualities can be turned into a download plan without asking the
 * user, and where that plan saves. Both tests build media with the helpers here and pass it, with
 * or without a preset, to automaticDownloadPlan. The first varies the qualities and compares route
 * and chosen quality; the second keeps one quality and varies the preset's vault flag and save
 * location.
 */
#include "features/download_submission/domain/preset_download_config.h"
#include "optional_text_metatype.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

Q_DECLARE_METATYPE(AutomaticPlanRoute)
Q_DECLARE_METATYPE(VideoInfo)

namespace {

// Without a locator the quality gets one made from its text, so 720p yields ytdlp:720p.
Quality offeredQuality(const QString& text, MediaType type = MediaType::video, const QString& locator = QString()) {
    Quality q;
    q.qualityText = text;
    q.mediaType = type;
    q.encryptedUrl = locator.isEmpty() ? QStringLiteral("ytdlp:") + text : locator;
    return q;
}

VideoInfo media(QList<Quality> qualities) {
    VideoInfo info;
    info.url = QStringLiteral("https://www.youtube.com/watch?v=abc");
    info.availableQualities = std::move(qualities);
    return info;
}

// The folder set here is what the first test expects back from the plan; the second test
// overwrites it in each row.
FormatPresetExtended preset720() {
    FormatPresetExtended preset;
    preset.id = QStringLiteral("p720");
    preset.name = QStringLiteral("720");
    preset.maxResolution = 720;
    preset.saveLocation = QStringLiteral("/media/preset");
    return preset;
}

} // namespace

class AutomaticDownloadPlanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What needs nobody's choice is planned, with the preset's folder and,
    // under a preset, its format choices; what does is left to the user.
    void plansWhatNeedsNoChoice_data() {
        QTest::addColumn<VideoInfo>("info");
        QTest::addColumn<bool>("withPreset");
        QTest::addColumn<bool>("planned");
        QTest::addColumn<AutomaticPlanRoute>("route");
        QTest::addColumn<QString>("chosen");
        const Quality p1080 = offeredQuality(QStringLiteral("1080p"));
        const Quality p720 = offeredQuality(QStringLiteral("720p"));
        // This image entry carries its own locator, while photo below keeps the default one. The
        // gallery row lists photo first, so a choice of All cannot come from taking the first
        // quality.
        const Quality images = offeredQuality(QStringLiteral("All"), MediaType::image, QStringLiteral("gallerydl:all:x"));
        const Quality photo = offeredQuality(QStringLiteral("Photo"), MediaType::image);
        QTest::newRow("only quality, manual mode")
            << media({p1080}) << false << true << AutomaticPlanRoute::onlyQuality << QStringLiteral("1080p");
        QTest::newRow("all images of a gallery")
            << media({photo, images}) << true << true << AutomaticPlanRoute::allImages << QStringLiteral("All");
        // With a limit of 720 the 1080p entry is passed over, though it comes first.
        QTest::newRow("the preset's match")
            << media({p1080, p720}) << true << true << AutomaticPlanRoute::presetMatch << QStringLiteral("720p");
        // Rows that plan nothing still fill the route column, but the test returns before
        // comparing it.
        QTest::newRow("manual mode with a choice to make")
            << media({p1080, p720}) << false << false << AutomaticPlanRoute::onlyQuality << QString();
        QTest::newRow("images beside videos need the user")
            << media({p720, photo}) << true << false << AutomaticPlanRoute::onlyQuality << QString();
    }
    void plansWhatNeedsNoChoice() {
        QFETCH(VideoInfo, info);
        QFETCH(bool, withPreset);
        QFETCH(bool, planned);
        QFETCH(AutomaticPlanRoute, route);
        QFETCH(QString, chosen);
        const std::optional<FormatPresetExtended> preset =
            withPreset ? std::optional<FormatPresetExtended>(preset720()) : std::nullopt;
        const std::optional<AutomaticPlan> plan = automaticDownloadPlan(info, preset);
        QCOMPARE(plan.has_value(), planned);
        // QCOMPARE has already left the test on a mismatch, so a missing plan here is the expected
        // one.
        if (!plan)
            return;
        QCOMPARE(plan->route, route);
        QCOMPARE(plan->plan.outcome, BatchDownloadPlanOutcome::ready);
        QVERIFY(plan->plan.quality);
        QCOMPARE(plan->plan.quality->qualityText, chosen);
        QCOMPARE(plan->plan.config.has_value(), withPreset);
        QCOMPARE(plan->plan.effectiveBasePath(),
                 withPreset ? std::optional<QString>(QStringLiteral("/media/preset")) : std::nullopt);
    }

    // Where a start under the preset saves: the preset's save location, the
    // vault marker when it saves into the vault, none without a preset; and
    // the destination the plan works out of it.
    void thePresetsSaveLocation_data() {
        using Text = std::optional<QString>;
        QTest::addColumn<bool>("withPreset");
        QTest::addColumn<bool>("saveToVault");
        QTest::addColumn<Text>("stored");
        QTest::addColumn<Text>("saveLocation");
        QTest::addColumn<Text>("folder");
        QTest::addColumn<bool>("intoVault");
        const Text marker = QString(VaultDownloadDestination::kMarker);
        const Text clips = QStringLiteral("/media/clips");
        // Set but holding an empty string, unlike Text(), which is unset. The plan keeps it as its
        // override, yet works out no folder from it.
        const Text empty = QString();
        // The stored location is filled in but never reaches the plan, as no preset is passed.
        QTest::newRow("no preset") << false << false << clips << Text() << Text() << false;
        QTest::newRow("a vault preset") << true << true << Text() << marker << Text() << true;
        QTest::newRow("a preset with a location") << true << false << clips << clips << clips << false;
        QTest::newRow("a preset with an empty location")
            << true << false << empty << empty << Text() << false;
        // The vault flag wins: /media/clips is stored, yet the marker is what comes back and no
        // folder is worked out.
        QTest::newRow("a vault preset with a location") << true << true << clips << marker << Text() << true;
    }
    void thePresetsSaveLocation() {
        using Text = std::optional<QString>;
        QFETCH(bool, withPreset);
        QFETCH(bool, saveToVault);
        QFETCH(Text, stored);
        QFETCH(Text, saveLocation);
        QFETCH(Text, folder);
        QFETCH(bool, intoVault);
        FormatPresetExtended configured = preset720();
        configured.saveToVault = saveToVault;
        configured.saveLocation = stored;
        const std::optional<FormatPresetExtended> preset =
            withPreset ? std::optional<FormatPresetExtended>(configured) : std::nullopt;
        if (preset) {
            QCOMPARE(preset->downloadSaveLocation(), saveLocation);
        }
        // One 720p quality gets a plan with or without the preset, so each row has a plan to look
        // into.
        const std::optional<AutomaticPlan> plan =
            automaticDownloadPlan(media({offeredQuality(QStringLiteral("720p"))}), preset);
        QVERIFY(plan);
        QCOMPARE(plan->plan.basePathOverride, saveLocation);
        QCOMPARE(plan->plan.effectiveBasePath(), folder);
        QCOMPARE(plan->plan.targetsVault(), intoVault);
    }
};

KORVEL_TEST_CLASS(AutomaticDownloadPlanTest);
#include "tst_automatic_download_plan.moc"
