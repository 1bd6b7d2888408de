/*
 * Compares whole output summaries with expected text, one string per line of the summary.
 * SummaryCase holds one set of inputs, summaryLabels supplies the fixed wording, and summaryLines
 * flattens the result so that a data row can spell out everything it expects. Other tests read a
 * summary from its wire map, look up the line of a site, and watch the notifier, first inside a
 * provider container and then around a plain callback. In the container test the order matters:
 * the summary must already show the imported preset before changes are counted.
 */
#include "../../core/storage/preferences/memory_store_fixture.h"
#include "core/platform/path_service.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "features/capture/domain/capture_output_summary.h"
#include "features/capture/presentation/capture_output_summary_notifier.h"
#include "features/capture/wiring/capture_providers.h"
#include "features/command_bar/domain/preset_display.h"
#include "features/settings/presentation/active_preset_controller.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/download_model/domain/services/tiktok_download_options.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QCoroFuture>
#include <QSignalSpy>
#include <QtTest>

using namespace korvel;

namespace {

// Labels that name themselves, so every line reads as the rule that made it.
CaptureOutputLabels summaryLabels()
{
    CaptureOutputLabels labels;
    labels.maximum = QStringLiteral("Max");
    // The short and the long "best" wording differ on purpose in this table: an uncapped video
    // reads "MP4 · Best", so picking the other label would fail the comparison.
    labels.bestQualityShort = QStringLiteral("Best");
    labels.bestAvailable = QStringLiteral("Best available");
    labels.automatic = QStringLiteral("Auto");
    labels.audioOnly = QStringLiteral("Audio only");
    labels.manualMode = QStringLiteral("Manual");
    labels.askSubtitle = QStringLiteral("You choose");
    labels.chooseQuality = QStringLiteral("Choose quality");
    labels.subtitles = QStringLiteral("Subtitles");
    labels.hdVideo = QStringLiteral("HD");
    labels.sdVideo = QStringLiteral("SD");
    labels.watermarkedVideo = QStringLiteral("Watermarked");
    labels.audio = QStringLiteral("Audio");
    labels.photos = QStringLiteral("Photos");
    return labels;
}

// The inputs of one summary: a video preset of mp4 at most 1080p (nearest),
// H.264 and AAC with subtitles, saving into the download folder.
struct SummaryCase {
    ActivePresetState preset;
    // Only the last part of the path reaches a line: this one is shown as "Videos".
    QString folder = QStringLiteral("C:\\Users\\me\\Videos");
    // Empty unless a row fills it, so rows without saved choices expect at most a TikTok line
    // beside the fallback.
    std::vector<std::pair<VideoPlatform, PlatformQualityPreference>> saved;
    // The untouched defaults give the title "HD + Photos"; the TikTok rows switch these off one by
    // one.
    TikTokDownloadOptions tiktok;

    // Every case starts complete, so a row sets only the fields its rule is about. The reference
    // writes straight into the preset held by this case.
    SummaryCase()
    {
        FormatPresetExtended& config = preset.currentConfig;
        config.containerFormat = QStringLiteral("mp4");
        config.maxResolution = 1080;
        // With nearest the height is a ceiling and reads "Max 1080p"; with block, as in a later
        // row, 720 reads as plain "720p".
        config.fallbackBehavior = FormatPresetFallback::nearest;
        config.videoCodec = QStringLiteral("h264");
        config.audioCodec = QStringLiteral("aac");
        config.subtitlesEnabled = true;
    }
};

// The text becomes the title of the site's line as it stands, such as "Audio 128k", and the media
// type decides whether the line's kind is video or audio.
PlatformQualityPreference savedChoice(const QString& text, MediaType type = MediaType::video)
{
    PlatformQualityPreference choice;
    choice.qualityText = text;
    choice.mediaType = type;
    return choice;
}

// "fallback", then each platform line, as "name: title | detail | kind".
QStringList summaryLines(const CaptureOutputSummary& summary)
{
    // Empty parts keep their separators, so a missing title or detail shows up in the comparison
    // instead of vanishing.
    const auto line = [](const QString& name, const CaptureOutputLine& l) {
        return name + QStringLiteral(": ") + l.title + QStringLiteral(" | ") + l.detail + QStringLiteral(" | ")
            + toString(l.kind);
    };
    // The fallback comes first and the sites follow in the order byPlatform yields them, which
    // makes that order part of what the rows check.
    QStringList lines{line(QStringLiteral("fallback"), summary.fallback)};
    for (const auto& [platform, l] : summary.byPlatform)
        lines << line(platform, l);
    return lines;
}

// Holds for the default TikTok switches with the "Videos" folder; rows that change either one
// write out their own TikTok line.
const QString tiktokDefault = QStringLiteral("tiktok: HD + Photos | Videos | video");

} // namespace

// Test data columns store their values through the meta-type system, which has to
// default-construct and copy a SummaryCase. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(SummaryCase)

class TstCaptureOutputSummary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds this by the _data suffix and runs it before the test of the same name, which
    // then runs once for each row.
    void theSummaryDescribesWhatADownloadMakes_data()
    {
        QTest::addColumn<SummaryCase>("input");
        QTest::addColumn<QStringList>("lines");

        SummaryCase plain;
        QTest::newRow("a video preset") << plain
                                        << QStringList{QStringLiteral("fallback: MP4 · Max 1080p | H.264 + AAC · Subtitles · Videos | video"),
                                                       tiktokDefault};
        SummaryCase manual;
        // Manual mode outranks an otherwise complete preset: the fallback asks, and not even the
        // TikTok line is expected.
        manual.preset.useManualMode = true;
        QTest::newRow("manual mode asks everywhere") << manual
                                                     << QStringList{QStringLiteral("fallback: Manual | You choose | ask")};
        SummaryCase bare;
        // Zero means no height limit, so the title says "Best" instead of "Max" and a number.
        bare.preset.currentConfig.maxResolution = 0;
        // Neither "vp8" nor "auto" is given a name in the line. With subtitles off and no folder
        // as well, nothing is left for the detail, which must then be empty without stray
        // separators.
        bare.preset.currentConfig.videoCodec = QStringLiteral("vp8");
        bare.preset.currentConfig.audioCodec = QStringLiteral("auto");
        bare.preset.currentConfig.subtitlesEnabled = false;
        bare.folder.clear();
        QTest::newRow("no limit, unnamed codecs, no folder")
            << bare << QStringList{QStringLiteral("fallback: MP4 · Best |  | video"), QStringLiteral("tiktok: HD + Photos |  | video")};
        SummaryCase exact;
        exact.preset.currentConfig.maxResolution = 720;
        exact.preset.currentConfig.fallbackBehavior = FormatPresetFallback::block;
        // The preset's own location wins over the download folder, for TikTok too. A drive root
        // has no last folder name, so "D:\" is shown as "D:".
        exact.preset.currentConfig.saveLocation = QStringLiteral("D:\\");
        QTest::newRow("an exact height and a drive")
            << exact << QStringList{QStringLiteral("fallback: MP4 · 720p | H.264 + AAC · Subtitles · D: | video"),
                                    QStringLiteral("tiktok: HD + Photos | D: | video")};
        SummaryCase audio;
        audio.preset.currentConfig.audioOnly = true;
        audio.preset.currentConfig.containerFormat = QStringLiteral("mp3");
        // The bitrate appears in the title as "320 kbps". The codecs and subtitles set by the
        // constructor are still there, but an audio-only line must leave them out.
        audio.preset.currentConfig.audioBitrate = 320;
        audio.preset.currentConfig.audioQualityIntent = AudioQualityIntent::explicitBitrate;
        // The trailing slash must not produce an empty name: the line shows "Downloads". The
        // TikTok line stays a video line, as it follows its own switches and not the preset's
        // media type.
        audio.folder = QStringLiteral("/home/me/Downloads/");
        QTest::newRow("an audio preset with a bitrate")
            << audio << QStringList{QStringLiteral("fallback: MP3 · 320 kbps | Audio only · Downloads | audio"),
                                    QStringLiteral("tiktok: HD + Photos | Downloads | video")};
        SummaryCase scoped;
        // A scoped preset describes its own site alone, so the fallback asks. YouTube takes the
        // preset over its saved "Audio 128k", and Instagram keeps its saved "1080p" with the
        // general folder, while TikTok uses the preset's folder.
        scoped.preset.currentConfig.platformScope = QStringLiteral("youtube");
        scoped.preset.currentConfig.saveLocation = QStringLiteral("/media/preset");
        scoped.saved = {{VideoPlatform::instagram, savedChoice(QStringLiteral("1080p"))},
                        {VideoPlatform::youtube, savedChoice(QStringLiteral("Audio 128k"), MediaType::audio)}};
        QTest::newRow("a preset meant for one site")
            << scoped << QStringList{QStringLiteral("fallback: Manual | You choose | ask"),
                                     QStringLiteral("instagram: 1080p | Videos | video"),
                                     QStringLiteral("youtube: MP4 · Max 1080p | H.264 + AAC · Subtitles · preset | video"),
                                     QStringLiteral("tiktok: HD + Photos | preset | video")};
        SummaryCase nowhere = scoped;
        // With no site matching the scope, YouTube falls back to its saved "Audio 128k". The
        // preset still counts as scoped, so the fallback goes on asking.
        nowhere.preset.currentConfig.platformScope = QStringLiteral("myspace");
        QTest::newRow("a scope that names no site")
            << nowhere << QStringList{QStringLiteral("fallback: Manual | You choose | ask"),
                                      QStringLiteral("instagram: 1080p | Videos | video"),
                                      QStringLiteral("youtube: Audio 128k | Videos | audio"),
                                      QStringLiteral("tiktok: HD + Photos | preset | video")};
        SummaryCase tiktokAudio;
        tiktokAudio.tiktok.hdVideo = false;
        tiktokAudio.tiktok.photos = false;
        // MP3 as the only choice turns the kind into audio, and TikTok's own save location wins
        // over the download folder.
        tiktokAudio.tiktok.mp3Audio = true;
        tiktokAudio.tiktok.saveLocation = QStringLiteral("/home/me/TikTok");
        QTest::newRow("TikTok audio into its own folder")
            << tiktokAudio
            << QStringList{QStringLiteral("fallback: MP4 · Max 1080p | H.264 + AAC · Subtitles · Videos | video"),
                           QStringLiteral("tiktok: Audio | TikTok | audio")};
        SummaryCase tiktokNothing;
        // The line is kept even when there is nothing to name: its title is empty and its kind is
        // audio.
        tiktokNothing.tiktok.hdVideo = false;
        tiktokNothing.tiktok.photos = false;
        QTest::newRow("TikTok with nothing on")
            << tiktokNothing
            << QStringList{QStringLiteral("fallback: MP4 · Max 1080p | H.264 + AAC · Subtitles · Videos | video"),
                           QStringLiteral("tiktok:  | Videos | audio")};
    }
    void theSummaryDescribesWhatADownloadMakes()
    {
        QFETCH(SummaryCase, input);
        QFETCH(QStringList, lines);
        // The "mkv" default appears in no expected line, so a default that replaced a preset's own
        // container would be noticed. The nullopt stands where the next test passes "Collection".
        const CaptureOutputSummary summary =
            buildCaptureOutputSummary(input.preset, PresetDisplayDefaults{QStringLiteral("mkv"), 0}, input.folder,
                                      summaryLabels(), std::nullopt, input.saved, input.tiktok);
        QCOMPARE(summaryLines(summary), lines);
        QCOMPARE(summary.chooseLabel, QStringLiteral("Choose quality"));
        // The popup reads back exactly what was sent.
        QCOMPARE(CaptureOutputSummary::fromWire(summary.toWire()), std::optional(summary));
    }

    // A scoped preset: each copied link shows the line of its own site.
    void eachSiteShowsItsOwnLine()
    {
        SummaryCase scoped;
        scoped.preset.currentConfig.platformScope = QStringLiteral("youtube");
        scoped.saved = {{VideoPlatform::instagram, savedChoice(QStringLiteral("1080p"))}};
        // The name "Collection" replaces the folder in the Instagram detail, which would otherwise
        // read "Videos".
        const CaptureOutputSummary summary =
            buildCaptureOutputSummary(scoped.preset, PresetDisplayDefaults{}, scoped.folder, summaryLabels(),
                                      QStringLiteral("Collection"), scoped.saved, scoped.tiktok);
        QCOMPARE(summary.lineFor(QStringLiteral("instagram")).detail, QStringLiteral("Collection"));
        QCOMPARE(summary.lineFor(QStringLiteral("youtube")).title, QStringLiteral("MP4 · Max 1080p"));
        QCOMPARE(summary.lineFor(QStringLiteral("tiktok")).title, QStringLiteral("HD + Photos"));
        // A site without a line gets the fallback, which asks here because the preset is scoped to
        // YouTube. A null name takes the same way.
        QVERIFY(summary.lineFor(QStringLiteral("vimeo")).kind == CaptureOutputKind::ask);
        QVERIFY(summary.lineFor(QString()).kind == CaptureOutputKind::ask);
    }

    // What the popup accepts of a summary map; lines that do not parse are dropped alone.
    void aSummaryMapIsReadStrictly_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QStringList>("lines");
        // An empty detail is accepted; a detail that is absent is not, as the row without one
        // shows.
        const QByteArray good = R"({"title":"MP4","detail":"","kind":"video"})";
        // "image" is not an accepted kind, so the vimeo entry goes and its youtube neighbour
        // stays.
        QTest::newRow("one good and one image line")
            << QByteArray(R"({"fallback":)" + good + R"(,"byPlatform":{"youtube":)" + good
                          + R"(,"vimeo":{"title":"x","detail":"","kind":"image"}},"chooseLabel":"Pick"})")
            << QStringList{QStringLiteral("fallback: MP4 |  | video"), QStringLiteral("youtube: MP4 |  | video")};
        // A byPlatform of the wrong type costs only the site lines, whereas a missing choose label
        // or a broken fallback rejects the whole map.
        QTest::newRow("platforms not a map") << QByteArray(R"({"fallback":)" + good + R"(,"byPlatform":[1],"chooseLabel":"Pick"})")
                                             << QStringList{QStringLiteral("fallback: MP4 |  | video")};
        QTest::newRow("no choose label") << QByteArray(R"({"fallback":)" + good + R"(})") << QStringList{};
        QTest::newRow("a fallback without its detail")
            << QByteArray(R"({"fallback":{"title":"MP4","kind":"video"},"chooseLabel":"Pick"})") << QStringList{};
        QTest::newRow("not a map") << QByteArray("[]") << QStringList{};
    }
    void aSummaryMapIsReadStrictly()
    {
        QFETCH(QByteArray, wire);
        QFETCH(QStringList, lines);
        const std::optional<CaptureOutputSummary> summary = CaptureOutputSummary::fromWire(Json::parse(wire.toStdString()));
        // An empty list can only mean a rejected map, because a summary that was read has at least
        // its fallback line.
        QCOMPARE(summary ? summaryLines(*summary) : QStringList{}, lines);
    }

    // A settings import rebuilds the active-preset controller: the popup's
    // summary takes the imported preset, and hears the new controller's
    // changes rather than the dropped one's.
    void theSummaryFollowsARebuiltPreset() {
        // Declared before the container, so the directory is removed only after the container and
        // its providers are gone.
        QTemporaryDir dir;
        const test::MemoryStore preferences = test::makeMemoryStore();
        const QString folder = dir.path();
        ProviderContainer container(std::vector<ProviderOverride>{
            sharedPreferencesProvider.overrideWithShared(preferences.store),
            firstLaunchFolderProvider.overrideWithValue([folder] { return folder; }),
        });
        // The future is passed as a parameter so that the coroutine frame holds its own copy.
        // waitFor keeps the event loop running until the settings have loaded.
        QCoro::waitFor([](QFuture<void> done) -> QCoro::Task<> {
            co_await done;
        }(container.read(settingsProvider).initialized()));
        const std::shared_ptr<CaptureOutputSummaryNotifier> summary =
            container.readShared(captureOutputSummaryProvider);
        QVERIFY(summary->summary());
        // Proves that the MKV title seen later comes from the imported preset and was not there
        // from the start.
        QVERIFY(!summary->summary()->fallback.title.contains(QStringLiteral("MKV")));
        // Holding the old controller keeps it alive past the invalidation, so the test can still
        // change it afterwards.
        const std::shared_ptr<ActivePresetController> dropped = container.readShared(activePresetProvider);

        // Written straight to the store, past the controller. The write must be complete before
        // the invalidation, or the rebuilt controller would read the old preset.
        QVERIFY(waitTask(
            preferences.store->setString(QStringLiteral("current_config"),
                                         QStringLiteral(R"({"name":"Clips","containerFormat":"mkv"})"))));
        container.invalidate(activePresetProvider);
        // The summary may catch up only after some turns of the event loop and may be empty
        // meanwhile, hence the retry and the check before the dereference.
        QTRY_VERIFY(summary->summary() && summary->summary()->fallback.title.contains(QStringLiteral("MKV")));

        // Created only once the MKV title has arrived, so the rebuild's own signals are not
        // counted.
        QSignalSpy changes(summary.get(), &StateNotifierBase::stateChanged);
        waitTask(dropped->setMediaType(true));
        // Gives queued notifications a chance to arrive; without it the zero below could merely
        // mean "not yet".
        QCoreApplication::processEvents();
        QCOMPARE(changes.size(), 0);
        // The same change on the current controller must give exactly one signal, which also shows
        // that the silence before was not due to a dead connection.
        waitTask(container.read(activePresetProvider).setMediaType(true));
        QTRY_COMPARE(changes.size(), 1);
        QVERIFY(summary->summary()->fallback.kind == CaptureOutputKind::audio);
    }

    // An unchanged summary is no news, and one that cannot be made is none.
    void listenersHearOnlyOfAChangedSummary()
    {
        int calls = 0;
        bool failing = false;
        CaptureOutputSummary shown;
        shown.fallback.title = QStringLiteral("MP4");
        // The callback reads the locals by reference, so the test steers each result from outside.
        // They are declared before the notifier and therefore outlive it.
        CaptureOutputSummaryNotifier notifier([&] {
            ++calls;
            if (failing)
                throw std::runtime_error("no translations");
            return shown;
        });
        QVERIFY(notifier.summary());
        QSignalSpy changes(&notifier, &StateNotifierBase::stateChanged);
        notifier.recompute();
        QCOMPARE(changes.size(), 0);
        shown.fallback.title = QStringLiteral("MKV");
        notifier.recompute();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(notifier.summary()->fallback.title, QStringLiteral("MKV"));
        // The exception must stay inside recompute: the summary becomes empty, and since that
        // differs from "MKV" listeners are told once more.
        failing = true;
        notifier.recompute();
        QCOMPARE(changes.size(), 2);
        QVERIFY(!notifier.summary());
        // One call made the first summary and three came from recompute, so reading summary() does
        // not build it again.
        QCOMPARE(calls, 4);
    }
};

KORVEL_TEST_CLASS(TstCaptureOutputSummary);
#include "tst_capture_output_summary.moc"
