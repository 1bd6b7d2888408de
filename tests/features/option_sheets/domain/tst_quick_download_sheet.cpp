/*
 * Checks the quick download sheet from opening to submission. openQuickDownloadSheet turns the
 * video's details, the active preset and the settings into a QuickDownloadSheetState, which the
 * tests then change field by field as the sheet would. The rules read that state for choices, size
 * estimates and device notices. buildConfig makes of it, with the panel's overrides if there are
 * any, either a DownloadConfig or a Refusal, and rememberedPreset makes the preset to keep. The
 * helpers below supply small inputs so that each test spells out just what it is about.
 */
#include "features/option_sheets/domain/quick_download_sheet_rules.h"
#include "features/option_sheets/domain/quick_download_submission.h"
#include "support/test_registry.h"
#include "enum_names.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace korvel::QuickDownloadSheetRules;
using namespace korvel::QuickDownloadSubmission;
using namespace Qt::StringLiterals;

namespace {

// The locator repeats the label, so a test can tell which entry was kept. A size left out stays
// unknown, which is not the same as 0.
Quality video(const QString& text, std::optional<qint64> size = std::nullopt, bool videoOnly = false,
              std::optional<double> fps = std::nullopt) {
    Quality q;
    q.qualityText = text;
    q.encryptedUrl = QStringLiteral("ytdlp:best:") + text;
    q.filesizeBytes = size;
    q.isVideoOnly = videoOnly;
    q.fps = fps;
    return q;
}

// tbr is the source's own bitrate, the value that later caps the choices for a matching format.
Quality rawAudio(double kbps, const QString& codec = QStringLiteral("mp4a.40.2")) {
    Quality q;
    q.qualityText = QStringLiteral("audio");
    q.encryptedUrl = QStringLiteral("ytdlp:raw:140");
    q.mediaType = MediaType::audio;
    q.isAudioOnly = true;
    q.acodec = codec;
    q.tbr = kbps;
    return q;
}

// The language can come from the locator or from brackets in the label, so the tests set both.
Quality subtitle(const QString& locator, const QString& text = QStringLiteral("Subtitle")) {
    Quality q;
    q.qualityText = text;
    q.encryptedUrl = locator;
    q.mediaType = MediaType::subtitle;
    return q;
}

// Sizes are the height times 1000, so 720 gives 720000 bytes, and a taller entry is also a larger
// one.
QList<Quality> heights(const QList<int>& hs) {
    QList<Quality> qualities;
    for (int h : hs)
        qualities << video(QString::number(h) + QStringLiteral("p"), qint64(h) * 1000);
    return qualities;
}

// Opens a sheet the way the tests need it. A remaining count above 0 makes the download part of a
// batch, which changes audio capping and the subtitle rules.
QuickDownloadSheetState open(VideoInfo info, FormatPresetExtended preset = {}, SettingsState settings = {},
                             int remaining = 0) {
    QuickDownloadSheetContext context;
    context.settings = settings;
    // The same preset serves as the current configuration and as the active preset, so the two
    // never disagree in these tests.
    context.activePreset.currentConfig = preset;
    context.activePreset.activePreset = preset;
    context.downloadPath = QStringLiteral("/home/user/Downloads");
    QuickDownloadOpening opening;
    opening.info = std::move(info);
    opening.remainingCount = remaining;
    return openQuickDownloadSheet(std::move(opening), context);
}

VideoInfo withQualities(QList<Quality> qualities) {
    VideoInfo info;
    info.url = QStringLiteral("http://127.0.0.1/v");
    info.availableQualities = std::move(qualities);
    return info;
}

// The words put into audio labels, as in "MP3 · Auto"; tests that compare such texts depend on
// them.
const AudioLabels labels{QStringLiteral("Best"), QStringLiteral("Auto"), QStringLiteral("Lossless")};

// For tests that expect success. Without overrides it stands for a sheet whose panel gave no
// record.
DownloadConfig configOf(const QuickDownloadSheetState& state, const std::optional<PreferencesOverrides>& o = {}) {
    const auto built = buildConfig(state, o, labels);
    // A refusal ends the run with its key, which tells more than the exception std::get would
    // throw on the wrong alternative.
    if (const Refusal* refusal = std::get_if<Refusal>(&built))
        qFatal("refused: %s", qPrintable(refusal->warningKey));
    return std::get<DownloadConfig>(built);
}

// The panel's record as it starts from the sheet's settings.
PreferencesOverrides untouched(const SettingsState& s) {
    // Mirrors the settings field by field, so that any override in the result must come from the
    // preset or from a change made by the test. Section times and the audio language stay unset.
    PreferencesOverrides o;
    o.videoCodec = s.videoCodecPreference;
    o.audioCodec = s.audioCodecPreference;
    o.fps = s.fpsPreference;
    o.subtitlesEnabled = s.subtitlesEnabled;
    // The panel keeps the first language alone, so this record does the same.
    o.subtitlesLanguages = s.subtitlesLanguages.mid(0, 1);
    o.subtitlesFormat = s.subtitlesFormat;
    o.includeAutoSubs = s.includeAutoSubs;
    o.embedThumbnail = s.embedThumbnail;
    o.embedMetadata = s.embedMetadata;
    o.embedChapters = s.embedChapters;
    o.sponsorBlockEnabled = s.sponsorBlockEnabled;
    o.sponsorBlockAction = s.sponsorBlockAction;
    o.sponsorBlockCategories = s.sponsorBlockCategories;
    return o;
}

} // namespace

class QuickDownloadSheetTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void videoOptionsKeepOnePerHeight() {
        // The third argument marks a video-only entry. The 100-byte entry has sound and wins over
        // both larger ones without it, so size comes second.
        const QList<QuickVideoOption> muxedWins =
            buildVideoOptions({video("1080p", 900, true), video("1080p", 100, false), video("1080p", 5000, true)});
        QCOMPARE(muxedWins.size(), 1);
        QCOMPARE(muxedWins[0].quality.filesizeBytes, 100);
        // Among equals in kind the larger size wins, and an exact duplicate adds no second option.
        const QList<QuickVideoOption> larger =
            buildVideoOptions({video("720p", 10, true), video("720p", 20, true), video("720p", 20, true)});
        QCOMPARE(larger[0].quality.filesizeBytes, 20);
        QCOMPARE(larger[0].quality.encryptedUrl, QStringLiteral("ytdlp:best:720p"));
        // A negative size is no known size, so the kept 480p option has none. 2160p was given last
        // but comes first, as options run from tall to small.
        const QList<QuickVideoOption> unknownSizes =
            buildVideoOptions({video("480p", std::nullopt, true), video("480p", -5, true), video("2160p")});
        QCOMPARE(unknownSizes[0].height, 2160);
        QCOMPARE(unknownSizes[1].quality.filesizeBytes, std::nullopt);
    }

    void openingMode_data() {
        QTest::addColumn<QList<Quality>>("qualities");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("bestVideo");
        QTest::newRow("heights") << heights({720}) << int(QuickDownloadMode::video) << false;
        // A label without a height can't become a height option, but it is still a video, so it is
        // offered as bestVideo.
        QTest::newRow("label without height") << QList<Quality>{video("Original")} << int(QuickDownloadMode::video)
                                              << true;
        QTest::newRow("audio only") << QList<Quality>{rawAudio(128)} << int(QuickDownloadMode::audio) << false;
        // With no qualities at all the sheet opens in audio mode.
        QTest::newRow("nothing") << QList<Quality>{} << int(QuickDownloadMode::audio) << false;
    }
    void openingMode() {
        QFETCH(QList<Quality>, qualities);
        QFETCH(int, mode);
        QFETCH(bool, bestVideo);
        const QuickDownloadSheetState s = open(withQualities(qualities));
        QCOMPARE(int(s.mode), mode);
        QCOMPARE(s.bestVideo.has_value(), bestVideo);
    }

    void preselectedHeight_data() {
        QTest::addColumn<int>("presetMax");
        QTest::addColumn<int>("settingsMax");
        QTest::addColumn<int>("expected"); // 0: best available
        QTest::newRow("under 1080") << 1080 << 0 << 1080;
        // The limit excludes every height, so the smallest one, 720, is taken rather than none.
        QTest::newRow("all above 480") << 480 << 0 << 720;
        // 0 in the preset means no limit of its own, so the settings decide.
        QTest::newRow("settings when preset has none") << 0 << 1440 << 1440;
        // Neither side sets a limit: no height is selected, which stands for the best available.
        QTest::newRow("no limit") << 0 << 0 << 0;
    }
    void preselectedHeight() {
        QFETCH(int, presetMax);
        QFETCH(int, settingsMax);
        QFETCH(int, expected);
        FormatPresetExtended preset;
        preset.maxResolution = presetMax;
        SettingsState settings;
        settings.maxResolution = settingsMax;
        const QuickDownloadSheetState s = open(withQualities(heights({2160, 1440, 1080, 720})), preset, settings);
        QCOMPARE(s.selectedHeight.value_or(0), expected);
    }

    void audioPresetFormats_data() {
        QTest::addColumn<QString>("container");
        QTest::addColumn<QString>("format");
        // "aac" names a codec; the sheet offers it under the file format m4a.
        QTest::newRow("aac") << "aac" << "m4a";
        // "ogg" is not kept and falls back to mp3.
        QTest::newRow("ogg") << "ogg" << "mp3";
        // The value is trimmed and lowered before it is compared.
        QTest::newRow("FLAC") << " FLAC " << "flac";
    }
    void audioPresetFormats() {
        QFETCH(QString, container);
        QFETCH(QString, format);
        FormatPresetExtended preset;
        preset.audioOnly = true;
        preset.containerFormat = container;
        // The video has a height, so audio mode can come from the preset's audioOnly alone.
        const QuickDownloadSheetState s = open(withQualities(heights({720})), preset);
        QCOMPARE(s.audioFormat, format);
        QCOMPARE(s.mode, QuickDownloadMode::audio);
        QCOMPARE(named(s.videoTarget), named(PlaybackPlatformTarget::windows));
    }

    void presetSubtitleChecks_data() {
        QTest::addColumn<int>("fallback");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<int>("source"); // -1 none
        // Blocking leaves subtitles on but without a language, and raises the flag that later
        // makes buildConfig refuse.
        QTest::newRow("block") << int(SubtitleTrackFallback::block) << true << true << QStringList{} << -1;
        // Skipping turns subtitles off, so the download can go on without them.
        QTest::newRow("skip") << int(SubtitleTrackFallback::skip) << false << false << QStringList{} << -1;
        // The automatic "de-DE" track answers for the wanted "de", and its own code goes into the
        // settings.
        QTest::newRow("automatic") << int(SubtitleTrackFallback::automatic) << false << true
                                   << QStringList{QStringLiteral("de-DE")} << 1;
    }
    void presetSubtitleChecks() {
        QFETCH(int, fallback);
        QFETCH(bool, blocked);
        QFETCH(bool, enabled);
        QFETCH(QStringList, languages);
        QFETCH(int, source);
        FormatPresetExtended preset;
        preset.subtitlesEnabled = true;
        preset.subtitleLanguagePolicy = LanguagePreferencePolicy::preferredIfAvailable;
        preset.preferredSubtitleLanguage = QStringLiteral("de");
        preset.subtitleTrackFallback = SubtitleTrackFallback(fallback);
        VideoInfo info = withQualities(heights({720}));
        // The wanted German exists only as an automatic caption, so each fallback has to act.
        info.availableSubtitles = {{QStringLiteral("en"), {}, false}};
        info.availableAutoSubtitles = {{QStringLiteral("de-DE"), {}, true}};
        const QuickDownloadSheetState s = open(info, preset);
        QCOMPARE(s.preferredSubtitleBlockedInitially, blocked);
        QCOMPARE(s.dialogSettings.subtitlesEnabled, enabled);
        QCOMPARE(s.dialogSettings.subtitlesLanguages, languages);
        QCOMPARE(s.initialSubtitleIsAutoGenerated ? int(*s.initialSubtitleIsAutoGenerated) : -1, source);
        // An automatic track was taken, so automatic captions have to be on as well.
        if (fallback == int(SubtitleTrackFallback::automatic))
            QVERIFY(s.dialogSettings.includeAutoSubs);
    }

    void presetOverridesCodecsUnlessTargeted() {
        FormatPresetExtended preset;
        preset.videoCodec = QStringLiteral("vp9");
        preset.fpsPreference = QStringLiteral("prefer60");
        preset.containerFormat = QStringLiteral("mkv");
        preset.embedChapters = false;
        // The preset is laid over default settings: the fields it names win, and the audio codec
        // it leaves open keeps the settings' value.
        const SettingsState s = materializePresetSettings({}, preset, {});
        QCOMPARE(named(s.videoCodecPreference), named(VideoCodecPreference::vp9));
        QCOMPARE(named(s.audioCodecPreference), named(SettingsState{}.audioCodecPreference));
        QCOMPARE(named(s.fpsPreference), named(FpsPreference::prefer60));
        QCOMPARE(named(s.containerFormatPreference), named(ContainerFormatPreference::mkv));
        QVERIFY(!s.embedChapters);
        // A playback target brings its own codec rules, so the preset's vp9 must not be applied
        // beside it.
        preset.playbackTarget = PlaybackPlatformTarget::ios;
        QCOMPARE(named(materializePresetSettings({}, preset, {}).videoCodecPreference), named(VideoCodecPreference::auto_));
    }

    void audioCapping_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("source");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("effective");
        QTest::addColumn<QList<int>>("rows");
        // The source has 140 kbps, so the requested 320 is lowered to it. 140 is no standard step,
        // yet it gets a row so that the chosen value can be shown.
        QTest::newRow("m4a from 140") << "m4a" << 140.0 << 0 << 140 << QList<int>{140, 128, 96, 64, 48, 32};
        // 129 is brought to the standard step 128, so no odd row appears.
        QTest::newRow("m4a from 129") << "m4a" << 129.0 << 0 << 128 << QList<int>{128, 96, 64, 48, 32};
        // With three more items to come, the first item's bitrate says nothing about the others,
        // so it caps nothing.
        QTest::newRow("batch") << "m4a" << 140.0 << 3 << 320
                               << QList<int>{320, 256, 192, 160, 128, 96, 64, 48, 32};
        // The source is AAC, and its bitrate does not limit an mp3 made from it.
        QTest::newRow("mp3") << "mp3" << 140.0 << 0 << 320 << QList<int>{320, 256, 192, 160, 128, 96, 64, 48, 32};
    }
    void audioCapping() {
        QFETCH(QString, format);
        QFETCH(double, source);
        QFETCH(int, remaining);
        QFETCH(int, effective);
        QFETCH(QList<int>, rows);
        // The format and quality are set after opening because opening fills them from the preset
        // and would overwrite them.
        QuickDownloadSheetState s = open(withQualities({rawAudio(source)}), {}, {}, remaining);
        s.audioFormat = format;
        s.audioQuality = {AudioQualityIntent::explicitBitrate, 320};
        // Depends on the format just set, so it must be read after that; the same value then goes
        // to both calls below.
        const std::optional<double> native = nativeAudioKbps(s);
        const AudioQualityChoice chosen = effectiveAudioQuality(s.audioQuality, native);
        QCOMPARE(chosen.bitrate, effective);
        QList<int> explicitRows;
        const QList<AudioQualityChoice> choices = audioChoices(chosen, native);
        // Best and automatic lead the list for every source; the explicit bitrates follow in
        // falling order.
        QCOMPARE(named(choices[0].intent), named(AudioQualityIntent::bestAvailable));
        QCOMPARE(named(choices[1].intent), named(AudioQualityIntent::boundedAutomatic));
        for (const AudioQualityChoice& c : choices)
            if (c.intent == AudioQualityIntent::explicitBitrate)
                explicitRows << *c.bitrate;
        QCOMPARE(explicitRows, rows);
    }

    void subtitleTrack_data() {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<int>("autoFlag"); // -1 unset
        QTest::addColumn<QString>("expected"); // empty: none
        // Without a wanted language the first option in the list is taken.
        QTest::newRow("no language: first") << QStringList{} << -1 << "ytdlp:subtitle:de";
        // "pt-BR" has no exact track, so the part before the hyphen decides and finds "pt".
        QTest::newRow("primary subtags") << QStringList{QStringLiteral("pt-BR")} << -1 << "ytdlp:subtitle:pt";
        // The automatic "en-US" stands earlier in the list, yet the exact "en" wins.
        QTest::newRow("exact before tag match") << QStringList{QStringLiteral("en")} << -1 << "ytdlp:subtitle:en";
        // With the flag set, the ordinary "en" is passed over although its code matches exactly.
        QTest::newRow("auto flag") << QStringList{QStringLiteral("en")} << 1 << "ytdlp:subtitle:auto:en-US";
        // This locator names no language, so it is read from the last brackets of "French (x)
        // (fr)".
        QTest::newRow("label language") << QStringList{QStringLiteral("fr")} << -1 << "legacy";
        QTest::newRow("nothing matches") << QStringList{QStringLiteral("ja")} << -1 << "";
    }
    void subtitleTrack() {
        QFETCH(QStringList, languages);
        QFETCH(int, autoFlag);
        QFETCH(QString, expected);
        const QList<Quality> options{subtitle("ytdlp:subtitle:de"), subtitle("ytdlp:subtitle:pt"),
                                     subtitle("ytdlp:subtitle:auto:en-US"), subtitle("ytdlp:subtitle:en"),
                                     subtitle("legacy", QStringLiteral("French (x) (fr)"))};
        PreferencesOverrides o;
        o.subtitlesLanguages = languages;
        if (autoFlag >= 0)
            o.subtitleIsAutoGenerated = autoFlag == 1;
        const std::optional<Quality> found = resolveSubtitleTrack(options, o);
        QCOMPARE(found ? found->encryptedUrl : QString(), expected);
        // With no language in the locator or the label, "en" is assumed.
        QCOMPARE(subtitleLanguageCode(subtitle("x", QStringLiteral("no brackets"))), QStringLiteral("en"));
    }

    void deviceNotice_data() {
        QTest::addColumn<int>("selected"); // 0: best available
        QTest::addColumn<DevicePlaybackSupport>("device");
        QTest::addColumn<bool>("h264");
        QTest::addColumn<QString>("text"); // empty: no notice
        // Nothing is supported here, which shows that 1080 gives no notice even then.
        const DevicePlaybackSupport none;
        const DevicePlaybackSupport vp9{true, true, false, true, false};
        const DevicePlaybackSupport av1{true, true, true, true, true};
        QTest::newRow("1080 never") << 1080 << none << false << "";
        QTest::newRow("8K without AV1") << 4320 << vp9 << false << "downloads.device8kNotSmooth";
        QTest::newRow("8K with AV1") << 4320 << av1 << false << "";
        // 0 leaves the height unselected, so the tallest option decides, which is 2160 after the
        // test drops 4320.
        QTest::newRow("best judges 2160") << 0 << none << false << "downloads.deviceNeedsConversion";
        QTest::newRow("VP9 kept") << 2160 << vp9 << false << "downloads.deviceKeepsOriginal";
        // The device and height are those of the row above; the H.264 switch alone changes the
        // text.
        QTest::newRow("VP9 as H.264") << 2160 << vp9 << true << "downloads.deviceH264ThisDownload";
    }
    void deviceNotice() {
        QFETCH(int, selected);
        QFETCH(DevicePlaybackSupport, device);
        QFETCH(bool, h264);
        QFETCH(QString, text);
        QuickDownloadSheetState s = open(withQualities(heights({4320, 2160, 1080})));
        s.selectedHeight = selected ? std::optional(selected) : std::nullopt;
        // Runs for the best-available row alone; the other rows keep all three heights.
        s.videoOptions.removeIf([&](const QuickVideoOption& o) { return !selected && o.height > 2160; });
        s.videoTarget = PlaybackPlatformTarget::windows;
        s.devicePlayback = device;
        s.devicePlaybackMeasured = true;
        s.useH264ForDevice = h264;
        // The namespace is spelled out because the test method of the same name hides the
        // function.
        const auto notice = QuickDownloadSheetRules::deviceNotice(s);
        QCOMPARE(notice ? notice->textKey : QString(), text);
        // Until the device has been measured, its values mean nothing and must not lead to a
        // notice.
        s.devicePlaybackMeasured = false;
        QVERIFY(!QuickDownloadSheetRules::deviceNotice(s));
    }

    void sizes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // Small numbers get two decimals and larger ones get one: 5.00 against 500.0.
        QTest::newRow("bytes") << 500ll << "500.0 B";
        QTest::newRow("small") << 5ll << "5.00 B";
        // Steps are of 1024: 1536 / 1024 = 1.5.
        QTest::newRow("kilo") << 1536ll << "1.50 KB";
        QTest::newRow("mp3 of 4 minutes") << 5760000ll << "5.49 MB";
        // TB is the last unit: 2^60 / 2^40 = 1048576.
        QTest::newRow("beyond TB stays TB") << (qint64(1) << 60) << "1048576.0 TB";
    }
    void sizes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(formatBytes(bytes), text);
    }

    // A page's text shows its letters in their own order; the other
    // direction marks and every other letter stay.
    void shownPageTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The override would make the letters after it read backwards, so that the name seems to
        // end otherwise than it does.
        QTest::newRow("right-to-left override") << u"Clip \u202Eelif.exe"_s << u"Clip elif.exe"_s;
        // The closing mark is left in place; with no opening mark before it, it has no effect on
        // the order.
        QTest::newRow("left-to-right override, closed") << u"\u202Dab\u202C"_s << u"ab\u202C"_s;
        // Right-to-left text needs these marks to be laid out properly, so they have to pass
        // through unchanged.
        QTest::newRow("embeddings and isolates stay") << u"\u202Bنص\u202C \u2067x\u2069"_s << u"\u202Bنص\u202C \u2067x\u2069"_s;
        // Markup is not this function's concern and comes back as it was.
        QTest::newRow("plain") << u"<b>Clip</b>"_s << u"<b>Clip</b>"_s;
    }
    void shownPageTexts() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(withoutDirectionOverrides(text), shown);
    }

    void estimates() {
        using std::chrono::milliseconds;
        // 192 kbps over 240 s is 192 * 240000 / 8 = 5760000 bytes. The format is matched without
        // regard to blanks or case.
        QCOMPARE(estimateMp3Bytes(192, milliseconds(240000), QStringLiteral(" MP3")), 5760000);
        QCOMPARE(estimateMp3Bytes(192, milliseconds(240000), QStringLiteral("opus")), std::nullopt);
        // A bitrate of 0 or a missing duration gives no estimate, not an estimate of 0.
        QCOMPARE(estimateMp3Bytes(0, milliseconds(240000), QStringLiteral("mp3")), std::nullopt);
        QCOMPARE(estimateMp3Bytes(192, std::nullopt, QStringLiteral("mp3")), std::nullopt);

        VideoInfo info = withQualities(heights({720}));
        info.duration = std::chrono::seconds(240);
        QuickDownloadSheetState s = open(info);
        s.mode = QuickDownloadMode::audio;
        s.audioQuality = {AudioQualityIntent::explicitBitrate, 192};
        // 1 MiB is less than the estimated 5760000 bytes, so space has to be reported as short.
        s.freeBytes = 1024 * 1024;
        QCOMPARE(estimatedBytes(s), 5760000);
        QVERIFY(spaceIsShort(s));
        // 10^12 s are 10^15 ms, and 192 * 10^15 still fits into 64 bits. Going through bits per
        // second first would need a product a thousand times larger, which does not.
        s.opening.info.duration = std::chrono::seconds(1'000'000'000'000);
        QCOMPARE(estimatedBytes(s), 192ll * 1'000'000'000'000'000 / 8);
        // A subtitle has no estimate, and an unknown size must not raise the warning, although
        // just 1 MiB is free.
        s.mode = QuickDownloadMode::subtitle;
        QCOMPARE(estimatedBytes(s), std::nullopt);
        QVERIFY(!spaceIsShort(s));
    }

    void videoSubmissions() {
        QuickDownloadSheetState s = open(withQualities({video("1080p60", 10, false, 59.94), video("720p", 5)}));
        // No height is selected: the intent is "best available" and no target is set, but the
        // tallest quality is still handed over as the first one.
        DownloadConfig best = configOf(s);
        QCOMPARE(named(best.qualityIntent), named(DownloadQualityIntent::bestAvailable));
        QCOMPARE(best.qualityTarget, std::nullopt);
        QCOMPARE(best.containerFormatOverride, std::nullopt);
        QCOMPARE(best.selectedQualities.first().qualityText, QStringLiteral("1080p60"));
        QVERIFY(!best.applyToRemaining);

        // Choosing a height turns the same sheet into a specific request with a target.
        s.selectedHeight = 1080;
        const DownloadConfig at1080 = configOf(s);
        QCOMPARE(named(at1080.qualityIntent), named(DownloadQualityIntent::specific));
        QCOMPARE(at1080.qualityTarget->targetHeight, 1080);
        // The source's 59.94 frames per second become a whole cap of 60.
        QCOMPARE(at1080.qualityTarget->targetFpsCap, 60);
    }

    void deviceSubmission() {
        QuickDownloadSheetState s = open(withQualities(heights({2160})));
        s.videoTarget = PlaybackPlatformTarget::windows;
        s.devicePlayback = {true, true, false, true, false};
        s.devicePlaybackMeasured = true;
        // The switch belongs to this download, so the result has to show both the codec used and
        // the one asked for.
        s.useH264ForDevice = true;
        const DownloadConfig c = configOf(s, untouched(s.dialogSettings));
        QCOMPARE(named(c.videoCodecOverride), named(VideoCodecPreference::h264));
        // The flag and requestedVideoCodec keep the user's "auto" apart from the h264 put in its
        // place.
        QVERIFY(c.videoCodecSubstituted);
        QCOMPARE(named(c.requestedVideoCodec), named(VideoCodecPreference::auto_));
        QCOMPARE(named(c.fpsOverride), named(FpsPreference::auto_));
        QCOMPARE(named(c.playbackTarget), named(PlaybackPlatformTarget::windows));
        QCOMPARE(c.enforceUniversalPlaybackProfile, true);
    }

    void audioSubmissions_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<AudioQualityChoice>("choice");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bitrate"); // 0: none
        QTest::addColumn<int>("intent");
        QTest::newRow("mp3 192") << "mp3" << AudioQualityChoice{AudioQualityIntent::explicitBitrate, 192}
                                 << "MP3 · 192 kbps" << 192 << int(DownloadQualityIntent::specific);
        // Lossless audio has no target bitrate, so the 192 left over from another format must be
        // dropped from both text and target.
        QTest::newRow("flac") << "flac" << AudioQualityChoice{AudioQualityIntent::explicitBitrate, 192}
                              << "FLAC · Lossless" << 0 << int(DownloadQualityIntent::specific);
        // The text says "Auto", but the bound of 128 still travels along as the target bitrate.
        QTest::newRow("automatic") << "mp3" << AudioQualityChoice{AudioQualityIntent::boundedAutomatic, 128}
                                   << "MP3 · Auto" << 128 << int(DownloadQualityIntent::recommended);
        // Best available sets no bitrate at all, so the table's 0 stands for an empty value.
        QTest::newRow("best") << "opus" << AudioQualityChoice{AudioQualityIntent::bestAvailable, std::nullopt}
                              << "OPUS · Best" << 0 << int(DownloadQualityIntent::bestAvailable);
    }
    void audioSubmissions() {
        QFETCH(QString, format);
        QFETCH(AudioQualityChoice, choice);
        QFETCH(QString, text);
        QFETCH(int, bitrate);
        QFETCH(int, intent);
        QuickDownloadSheetState s = open(withQualities(heights({720})));
        s.mode = QuickDownloadMode::audio;
        s.audioFormat = format;
        s.audioQuality = choice;
        const DownloadConfig c = configOf(s);
        const Quality& q = c.selectedQualities.first();
        QCOMPARE(q.qualityText, text);
        QCOMPARE(q.encryptedUrl, QStringLiteral("ytdlp:audio:") + format);
        // Both places that carry the bitrate are checked, so that they can't drift apart.
        QCOMPARE(q.tbr.value_or(0), double(bitrate));
        QCOMPARE(c.qualityTarget->targetBitrateKbps.value_or(0), bitrate);
        QCOMPARE(int(c.qualityIntent), intent);
        QCOMPARE(named(c.fileType), named(DownloadFileType::audio));
        QCOMPARE(c.containerFormatOverride, std::nullopt);
    }

    void untouchedPanelKeepsOnlyPresetDifferences() {
        FormatPresetExtended preset;
        preset.embedThumbnail = false;
        QuickDownloadSheetState s = open(withQualities(heights({720})), preset);
        // The preset's switched-off thumbnail goes into the config; whatever matches the settings
        // stays empty, so the config holds differences and not a copy of everything.
        const DownloadConfig c = configOf(s, untouched(s.dialogSettings));
        QCOMPARE(c.downloadOptions.embedThumbnail, false);
        QCOMPARE(c.downloadOptions.embedMetadata, std::nullopt);
        QCOMPARE(c.videoCodecOverride, std::nullopt);
        QCOMPARE(c.subtitlesLanguages, std::nullopt);
        QCOMPARE(c.sectionStartTime, std::nullopt);
    }

    void batchSubtitleRule() {
        FormatPresetExtended preset;
        preset.subtitlesEnabled = true;
        preset.subtitleLanguagePolicy = LanguagePreferencePolicy::preferredIfAvailable;
        preset.preferredSubtitleLanguage = QStringLiteral("de");
        preset.subtitleTrackFallback = SubtitleTrackFallback::automatic;
        VideoInfo info = withQualities(heights({720}));
        info.availableSubtitles = {{QStringLiteral("de"), {}, false}};
        // Five items remain, so the config has to serve videos whose tracks may differ from this
        // one's.
        QuickDownloadSheetState s = open(info, preset, {}, 5);
        PreferencesOverrides o = untouched(s.dialogSettings);
        // The panel was left as it opened, so the preset's rule itself is passed on and can be
        // applied to each item, rather than the track found for the first.
        const DownloadConfig kept = configOf(s, o);
        QVERIFY(kept.applyToRemaining);
        QCOMPARE(named(kept.subtitleLanguagePolicy), named(LanguagePreferencePolicy::preferredIfAvailable));
        QCOMPARE(kept.preferredSubtitleLanguage, QStringLiteral("de"));
        QCOMPARE(named(kept.subtitleTrackFallback), named(SubtitleTrackFallback::automatic));
        // A language picked by hand replaces the rule: the policy is cleared and the plain list is
        // sent.
        o.subtitlesLanguages = {QStringLiteral("fr")};
        const DownloadConfig changed = configOf(s, o);
        QCOMPARE(changed.subtitleLanguagePolicy, std::nullopt);
        QCOMPARE(changed.subtitlesLanguages, QStringList{QStringLiteral("fr")});
    }

    void refusals() {
        FormatPresetExtended preset;
        preset.subtitlesEnabled = true;
        preset.subtitleLanguagePolicy = LanguagePreferencePolicy::preferredIfAvailable;
        preset.preferredSubtitleLanguage = QStringLiteral("de");
        preset.subtitleTrackFallback = SubtitleTrackFallback::block;
        // The video has no subtitles, so the preset's wish for German is blocked as soon as the
        // sheet opens.
        QuickDownloadSheetState s = open(withQualities(heights({720})), preset);
        const Refusal expected{QStringLiteral("home.advancedDefaults.preferredSubtitleUnavailable")};
        const auto blocked = buildConfig(s, untouched(s.dialogSettings), labels);
        QCOMPARE(std::get<Refusal>(blocked), expected);
        // Without the panel's record the same state goes through, so the block depends on
        // overrides being given.
        QVERIFY(std::holds_alternative<DownloadConfig>(buildConfig(s, std::nullopt, labels)));

        // In subtitle mode the track is the download itself, so a language without a track is
        // refused with the same key.
        s.subtitleOptions = {subtitle("ytdlp:subtitle:en")};
        s.mode = QuickDownloadMode::subtitle;
        PreferencesOverrides o;
        o.subtitlesLanguages = {QStringLiteral("ja")};
        QCOMPARE(std::get<Refusal>(buildConfig(s, o, labels)), expected);
        // The state is unchanged; a language that has a track is enough to turn the refusal into a
        // config.
        o.subtitlesLanguages = {QStringLiteral("en")};
        const DownloadConfig c = std::get<DownloadConfig>(buildConfig(s, o, labels));
        QCOMPARE(c.qualityTarget->languageCode, QStringLiteral("en"));
        // The test never sets a format, so srt comes from the defaults.
        QCOMPARE(c.qualityTarget->subtitleFormat, QStringLiteral("srt"));
        QCOMPARE(named(c.fileType), named(DownloadFileType::subtitle));
    }

    void savePath_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("override"); // empty: none
        QTest::newRow("folder") << "/media/videos" << "/media/videos";
        // A vault location is no folder path, so it gives no override and baseSavePath falls back
        // to the download path.
        QTest::newRow("vault") << "vault://downloads" << "";
        // Blanks alone count as no location.
        QTest::newRow("blank") << "  " << "";
    }
    void savePath() {
        QFETCH(QString, location);
        QFETCH(QString, override);
        QuickDownloadSheetState s = open(withQualities(heights({720})));
        s.saveLocation = location;
        QCOMPARE(configOf(s).savePathOverride.value_or(QString()), override);
        // An empty expectation means no override, where the download folder takes over.
        QCOMPARE(s.baseSavePath(), override.isEmpty() ? s.downloadPath : override);
    }

    void rememberedAudioKeepsChosenBitrate() {
        VideoInfo info = withQualities({rawAudio(140), video("720p")});
        // Spanish is the source's default track and English is not, which decides the remembered
        // policy below.
        info.availableAudioTracks = {{QStringLiteral("es"), true}, {QStringLiteral("en"), false}};
        FormatPresetExtended current;
        current.preferredAudioLanguage = QStringLiteral("vi");
        QuickDownloadSheetState s = open(info, current);
        s.mode = QuickDownloadMode::audio;
        s.audioFormat = QStringLiteral("m4a");
        s.audioQuality = {AudioQualityIntent::explicitBitrate, 320};
        PreferencesOverrides o = untouched(s.dialogSettings);
        o.audioLanguage = QStringLiteral("es");
        // This download is capped at the source's 140 kbps, while the remembered preset keeps the
        // 320 that was asked for, so a better source can still use it.
        QCOMPARE(configOf(s, o).qualityTarget->targetBitrateKbps, 140);
        const FormatPresetExtended kept = rememberedPreset(s, current, o, false);
        QVERIFY(kept.audioOnly);
        QCOMPARE(kept.containerFormat, QStringLiteral("m4a"));
        QCOMPARE(kept.audioQualityChoice().bitrate, 320);
        // Taking the default track is remembered as "source default", and the earlier preference
        // "vi" is left alone instead of being replaced by "es".
        QCOMPARE(named(kept.audioLanguagePolicy), named(LanguagePreferencePolicy::sourceDefault));
        QCOMPARE(kept.preferredAudioLanguage, QStringLiteral("vi"));
        // A track other than the default is a real wish for a language, so it replaces "vi".
        o.audioLanguage = QStringLiteral("en");
        const FormatPresetExtended dubbed = rememberedPreset(s, current, o, false);
        QCOMPARE(named(dubbed.audioLanguagePolicy), named(LanguagePreferencePolicy::preferredIfAvailable));
        QCOMPARE(dubbed.preferredAudioLanguage, QStringLiteral("en"));
    }

    void rememberedVideo() {
        FormatPresetExtended current;
        current.saveLocation = QStringLiteral("/library");
        QuickDownloadSheetState s = open(withQualities(heights({1080, 720})), current);
        s.selectedHeight = 720;
        s.videoFormat = ContainerFormatPreference::mkv;
        PreferencesOverrides o = untouched(s.dialogSettings);
        o.videoCodec = VideoCodecPreference::vp9;
        o.subtitlesLanguages = {QStringLiteral("fr")};
        const FormatPresetExtended kept = rememberedPreset(s, current, o, false);
        // The chosen height is remembered as an upper limit, which the next opening uses to
        // preselect a height.
        QCOMPARE(kept.maxResolution, 720);
        QCOMPARE(kept.containerFormat, QStringLiteral("mkv"));
        QCOMPARE(kept.videoCodec, QStringLiteral("vp9"));
        // The language picked in the panel is kept as a preference, so a video without it need not
        // be refused.
        QCOMPARE(named(kept.subtitleLanguagePolicy), named(LanguagePreferencePolicy::preferredIfAvailable));
        QCOMPARE(kept.preferredSubtitleLanguage, QStringLiteral("fr"));
        // The sheet took this folder from the preset when it opened, and it is written back
        // unchanged.
        QCOMPARE(kept.saveLocation, QStringLiteral("/library"));
        // With the sheet's location cleared, the last argument decides: false clears the preset's
        // folder too, true keeps it.
        s.saveLocation.reset();
        QCOMPARE(rememberedPreset(s, current, std::nullopt, false).saveLocation, std::nullopt);
        // A library brand keeps the preset's folder unless one was picked here.
        QCOMPARE(rememberedPreset(s, current, std::nullopt, true).saveLocation, QStringLiteral("/library"));
        // Without overrides the panel has nothing to say, so the field stays unset.
        QCOMPARE(rememberedPreset(s, current, std::nullopt, false).embedThumbnail, std::nullopt);
    }
};

KORVEL_TEST_CLASS(QuickDownloadSheetTest);
#include "tst_quick_download_sheet.moc"
