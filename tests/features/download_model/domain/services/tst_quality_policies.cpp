/*
 * Pins down the rules that adjust a download when the exact request can't be met or its result
 * differs from what was announced. The slots cover picking a replacement quality, resolving
 * language and container preferences, correcting audio bitrates in labels and file names, building
 * titles, and ordering the outputs of one TikTok post. They share no state beyond the small
 * builders at the top, so they can run in any order. Within a slot, however, objects such as a
 * config are often changed step by step, and later checks depend on the earlier assignments.
 */
#include "features/download_model/domain/services/delivered_audio_bitrates.h"
#include "features/download_model/domain/services/output_metadata_policy.h"
#include "features/download_model/domain/services/preset_policy_resolver.h"
#include "features/download_model/domain/services/quality_fallback_service.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace DeliveredAudioBitrates;

namespace {
// The locator is the same for each video, so candidates differ only by label, codec and the
// video-only flag.
Quality video(const char* label, const char* codec, bool videoOnly = false)
{
    Quality q{QString::fromUtf8(label), QString(), QStringLiteral("ytdlp:raw:1"), MediaType::video};
    q.vcodec = QString::fromUtf8(codec);
    q.isVideoOnly = videoOnly;
    return q;
}
// Without a tbr, the bitrate can only come from the label.
Quality audio(const char* label, std::optional<double> tbr = {})
{
    Quality q{QString::fromUtf8(label), QString(), QStringLiteral("ytdlp:audio:mp3"), MediaType::audio};
    q.tbr = tbr;
    return q;
}
// The label is fixed on purpose: only the locator separates one subtitle from another.
Quality subtitle(const char* locator)
{
    return {QStringLiteral("English"), QString(), QString::fromUtf8(locator), MediaType::subtitle};
}
DownloadEntity tiktok(qint64 id, const QString& range)
{
    DownloadEntity d;
    d.id = id;
    // The range is pasted into the JSON without escaping, so callers must pass text free of quotes
    // and backslashes.
    d.executionPlanJson = QStringLiteral(R"({"kind":"gallerydl","version":1,"range":"%1"})").arg(range);
    return d;
}
// Reduces entities to their ids so that one comparison checks both membership and order.
QList<qint64> ids(const QList<DownloadEntity>& list)
{
    QList<qint64> out;
    for (const auto& d : list)
        out << d.id;
    return out;
}
} // namespace

class QualityPoliciesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void videoFallback()
    {
        // Both candidates are 360 lines away from 1080p. The winner is the lower one, which also
        // shares the requested avc1 codec family.
        auto r = QualityFallbackService::findBestMatch(video("1080p", "avc1.640028"),
                                                       {video("720p", "avc1.4d401f"), video("1440p", "vp9")});
        QCOMPARE(r->quality.qualityText, QStringLiteral("720p"));
        QCOMPARE(r->message, QStringLiteral("1080p unavailable, using 720p"));
        // Equal height outranks an equal codec, but the codec change still makes the result a
        // fallback.
        r = QualityFallbackService::findBestMatch(video("1080p", "h264"), {video("1080p60", "vp9"), video("720p", "h264")});
        QCOMPARE(r->quality.qualityText, QStringLiteral("1080p60"));
        QVERIFY(r->isFallback);
        r = QualityFallbackService::findBestMatch(video("720p", "h264"), {video("720p", "h264", true), video("480p", "h264")});
        QCOMPARE(r->quality.qualityText, QStringLiteral("480p")); // muxed candidates first
        // The same video-only candidate is an exact match once the request itself is video-only.
        r = QualityFallbackService::findBestMatch(video("720p", "h264", true), {video("720p", "h264", true), video("480p", "h264")});
        QVERIFY(!r->isFallback);
        // Neither label holds a height, so the message names no replacement.
        r = QualityFallbackService::findBestMatch(video("Best", "h264"), {video("Other", "h264")});
        QCOMPARE(r->message, QStringLiteral("Best unavailable"));
        // An empty list and a list of another media type both give no result; a video request
        // never falls over to audio.
        QCOMPARE(QualityFallbackService::findBestMatch(video("720p", "h264"), {}), std::nullopt);
        QCOMPARE(QualityFallbackService::findBestMatch(video("720p", "h264"), {audio("128kbps")}), std::nullopt);
    }

    void audioFallback()
    {
        // 96 and 160 are equally far from 128, and the higher one wins although it is offered
        // second.
        auto r = QualityFallbackService::findBestMatch(audio("128kbps"), {audio("96kbps"), audio("160kbps")});
        QCOMPARE(r->quality.qualityText, QStringLiteral("160kbps"));
        QCOMPARE(r->message, QStringLiteral("128kbps unavailable, using 160kbps"));
        // With no bitrate on either side the first candidate is taken.
        r = QualityFallbackService::findBestMatch(audio("MP3"), {audio("A"), audio("B")});
        QCOMPARE(r->quality.qualityText, QStringLiteral("A"));
        QCOMPARE(r->message, QStringLiteral("MP3 unavailable"));
        // These labels hold no numbers, so tbr has to decide. Neither NaN nor a value far beyond
        // the int range may win; 200 is the only plausible rate left.
        r = QualityFallbackService::findBestMatch(audio("x", 127.6), {audio("y", qQNaN()), audio("z", 1e300), audio("w", 200)});
        QCOMPARE(r->quality.qualityText, QStringLiteral("w"));
        QCOMPARE(QualityFallbackService::parseAudioBitrate(QStringLiteral("128 kbps")), 128);
        QCOMPARE(QualityFallbackService::parseAudioBitrate(QStringLiteral("128kb/s")), 128);
        QCOMPARE(QualityFallbackService::parseAudioBitrate(QStringLiteral("lossless")), std::nullopt);
    }

    void subtitleMatch()
    {
        // The language is compared without regard to case, but automatic and regular subtitles are
        // kept apart: the regular "en" comes first and is still passed over. Offered alone, it
        // gives no result instead of a fallback.
        auto r = QualityFallbackService::findBestMatch(subtitle("ytdlp:subtitle:auto:en"),
                                                       {subtitle("ytdlp:subtitle:en"), subtitle("ytdlp:subtitle:auto:EN")});
        QCOMPARE(r->quality.encryptedUrl, QStringLiteral("ytdlp:subtitle:auto:EN"));
        QVERIFY(!r->isFallback);
        QCOMPARE(QualityFallbackService::findBestMatch(subtitle("ytdlp:subtitle:auto:en"), {subtitle("ytdlp:subtitle:en")}),
                 std::nullopt);
    }

    void languageTags()
    {
        // A bare language matches any region of it, in both directions, while two different
        // regions don't match. Case and outer spaces are ignored, and a blank or absent tag
        // matches nothing.
        QVERIFY(LanguageTagMatcher::matches(QStringLiteral("en-US"), QStringLiteral("en")));
        QVERIFY(LanguageTagMatcher::matches(QStringLiteral("en"), QStringLiteral("en-US")));
        QVERIFY(!LanguageTagMatcher::matches(QStringLiteral("en-GB"), QStringLiteral("en-US")));
        QVERIFY(LanguageTagMatcher::matches(QStringLiteral(" EN "), QStringLiteral("en")));
        QVERIFY(!LanguageTagMatcher::matches(QStringLiteral("en"), QStringLiteral("  ")));
        QVERIFY(!LanguageTagMatcher::matches(QStringLiteral("en"), std::nullopt));
    }

    void galleryAndHint()
    {
        VideoInfo info;
        info.downloadMethod = QStringLiteral("gallerydl");
        info.availableQualities = {{QStringLiteral("1"), QString(), QStringLiteral("gallerydl:1"), MediaType::image},
                                   {QStringLiteral("All"), QString(), QStringLiteral("gallerydl:all:2"), MediaType::image}};
        QCOMPARE(GalleryDefaultQualitySelector::allImagesQuality(info)->encryptedUrl, QStringLiteral("gallerydl:all:2"));
        // A single video among the qualities is enough to stop the all-images entry from being
        // chosen.
        info.availableQualities << video("720p", "h264");
        QCOMPARE(GalleryDefaultQualitySelector::allImagesQuality(info), std::nullopt);

        VideoInfo bili;
        // The best video here is 480p. The hint needs a false first argument, the bilibili
        // platform and no high resolution on offer, so the checks below flip one condition at a
        // time.
        bili.availableQualities = {video("480p", "h264"), audio("320kbps")};
        QVERIFY(PlatformQualityHint::shouldHintLoginForHq(false, VideoPlatform::bilibili, bili));
        QVERIFY(!PlatformQualityHint::shouldHintLoginForHq(true, VideoPlatform::bilibili, bili));
        QVERIFY(!PlatformQualityHint::shouldHintLoginForHq(false, VideoPlatform::youtube, bili));
        bili.availableQualities << video("Source 4K", "h264");
        QVERIFY(!PlatformQualityHint::shouldHintLoginForHq(false, VideoPlatform::bilibili, bili));
    }

    void presetPolicies()
    {
        VideoInfo info;
        // "de" carries the true flag and "en-US" doesn't, which is why "de" is the result below
        // when no usable preference is given.
        info.availableAudioTracks = {{QStringLiteral("de"), true, {}}, {QStringLiteral("en-US"), false, {}}};
        info.availableAutoSubtitles = {{QStringLiteral("fr"), QString(), true}};
        DownloadConfig config;
        config.audioLanguagePolicy = LanguagePreferencePolicy::preferredIfAvailable;
        config.preferredAudioLanguage = QStringLiteral("en");
        // The result carries the track's own tag, "en-US", and not the shorter "en" that was asked
        // for.
        QCOMPARE(B1PolicyResolver::resolve(info, config, {}, true).config.audioLanguage, QStringLiteral("en-US"));
        // A preference made only of spaces counts as none.
        config.preferredAudioLanguage = QStringLiteral("  ");
        QCOMPARE(B1PolicyResolver::resolve(info, config, {}, true).config.audioLanguage, QStringLiteral("de"));
        // The config still has the blank preference from above. The explicit "xx" is not among the
        // tracks, so this fallback clears the language instead of keeping a tag that can't be met.
        config.audioTrackFallback = AudioTrackFallback::any;
        config.audioLanguage = QStringLiteral("xx");
        QCOMPARE(B1PolicyResolver::resolve(info, config, {}, true).config.audioLanguage, std::nullopt);
        config.audioTrackFallback = AudioTrackFallback::block;
        auto blocked = B1PolicyResolver::resolve(info, config, {}, true);
        QVERIFY(blocked.blockReason == B1PolicyBlockReason::preferredAudio);
        // A block on audio hands the config back unchanged.
        QVERIFY(blocked.config == config);

        DownloadConfig subs;
        subs.audioLanguagePolicy = LanguagePreferencePolicy::preferredIfAvailable;
        subs.preferredAudioLanguage = QStringLiteral("en");
        subs.subtitleLanguagePolicy = LanguagePreferencePolicy::preferredIfAvailable;
        subs.preferredSubtitleLanguage = QStringLiteral("fr");
        subs.subtitleTrackFallback = SubtitleTrackFallback::block;
        // With false as the first field, the subtitle rules are not applied, so the block setting
        // has no effect.
        QVERIFY(!B1PolicyResolver::resolve(info, subs, {false, ContainerFormatPreference::mp4}, true).blockReason);
        auto subBlock = B1PolicyResolver::resolve(info, subs, {true, ContainerFormatPreference::mp4}, true);
        QVERIFY(subBlock.blockReason == B1PolicyBlockReason::preferredSubtitle);
        QCOMPARE(subBlock.config.audioLanguage, QStringLiteral("en-US")); // audio choice survives the block
        subs.subtitleTrackFallback = SubtitleTrackFallback::automatic;
        auto automatic = B1PolicyResolver::resolve(info, subs, {true, ContainerFormatPreference::mp4}, true).config;
        QCOMPARE(automatic.subtitlesLanguages, QStringList{QStringLiteral("fr")});
        QCOMPARE(automatic.subtitleIsAutoGenerated, true);
        // Japanese exists in neither form, so subtitles are switched off and the download isn't
        // blocked.
        subs.preferredSubtitleLanguage = QStringLiteral("ja");
        QCOMPARE(B1PolicyResolver::resolve(info, subs, {true, ContainerFormatPreference::mp4}, true).config.subtitlesEnabled,
                 false);

        // A false last argument turns flv into mkv, whereas an unknown value leaves flv alone.
        // Unknown must not be treated as false.
        DownloadConfig conversion;
        conversion.containerFormatOverride = ContainerFormatPreference::flv;
        QVERIFY(B1PolicyResolver::resolve(info, conversion, {}, false).config.containerFormatOverride
                == ContainerFormatPreference::mkv);
        QVERIFY(B1PolicyResolver::resolve(info, conversion, {}, std::nullopt).config.containerFormatOverride
                == ContainerFormatPreference::flv);
        conversion.conversionFallback = ConversionFallback::block;
        QVERIFY(B1PolicyResolver::resolve(info, conversion, {}, false).blockReason == B1PolicyBlockReason::conversion);
        // webm passes even with the block setting and a false argument, so only some containers
        // depend on that argument.
        conversion.containerFormatOverride = ContainerFormatPreference::webm;
        QVERIFY(!B1PolicyResolver::resolve(info, conversion, {}, false).blockReason);
    }

    void bitrates()
    {
        // The values fit 8 percent, rounded, with a floor of 6: 32 gives 2.56 and is raised to 6,
        // while 160 gives 12.8 and becomes 13.
        QCOMPARE(audioBitrateToleranceKbps(32), 6);
        QCOMPARE(audioBitrateToleranceKbps(128), 10);
        QCOMPARE(audioBitrateToleranceKbps(160), 13);
        QCOMPARE(audioBitrateToleranceKbps(320), 26);
        QCOMPARE(audioBitrateToleranceKbps(1411), 113);
        const QString mp3 = QStringLiteral("MP3 \u00B7 320kbps");
        // 129 is far outside the tolerance of 26 around 320, so the label is rewritten. 300 is
        // only 20 away, and an empty result means the label can stay.
        QCOMPARE(deliveredAudioLabel(129, mp3), QStringLiteral("MP3 \u00B7 129kbps"));
        QCOMPARE(deliveredAudioLabel(300, mp3), std::nullopt);
        // A FLAC label, a rate of 0 and a number too large to parse all leave the label as it is.
        QCOMPARE(deliveredAudioLabel(129, QStringLiteral("FLAC \u00B7 320kbps")), std::nullopt);
        QCOMPARE(deliveredAudioLabel(0, mp3), std::nullopt);
        QCOMPARE(deliveredAudioLabel(129, QStringLiteral("MP3 \u00B7 99999999999999999999kbps")), std::nullopt);

        const auto stem = DeliveredAudioStem::of(QStringLiteral("Song [MP3 \u00B7 320kbps].mp3"), 129);
        QCOMPARE(stem->deliveredStem, QStringLiteral("Song [MP3 \u00B7 129kbps]"));
        // Companion files are renamed too, as long as the old stem is followed by a dot. In the
        // next check an "x" follows it, so the name belongs to another file and stays untouched.
        QCOMPARE(stem->apply(QStringLiteral("Song [MP3 \u00B7 320kbps].info.json")),
                 QStringLiteral("Song [MP3 \u00B7 129kbps].info.json"));
        QCOMPARE(stem->apply(QStringLiteral("Song [MP3 \u00B7 320kbps]x.mp3")), QStringLiteral("Song [MP3 \u00B7 320kbps]x.mp3"));
        QCOMPARE(DeliveredAudioStem::of(QStringLiteral(".mp3"), 129), std::nullopt);
        // The number is still found when a copy counter follows the bracket.
        QCOMPARE(deliveredNameKbps(QStringLiteral("Song [MP3 \u00B7 320kbps] (2).mp3")), 320);
        QCOMPARE(deliveredNameKbps(QStringLiteral("Song.mp3")), std::nullopt);
        QVERIFY(DeliveredAudioStem::fitsPathLimits(QStringLiteral("/music/a.mp3")));
        QVERIFY(!DeliveredAudioStem::fitsPathLimits(QStringLiteral("/m/") + QString(256, QLatin1Char('a'))));
        // These are 200 characters but 400 bytes in UTF-8, so the limit applies to encoded bytes
        // and not to characters.
        QVERIFY(!DeliveredAudioStem::fitsPathLimits(QStringLiteral("/m/") + QString(100, QChar(0x00E9)) + QString(100, QChar(0x00E9))));

        const QList<int> choices{320, 256, 192, 160, 128, 96, 64, 48, 32};
        // 129.3 is within tolerance of 128, so the standard step stands in for it.
        QCOMPARE(reachableAudioBitrates(choices, 129.3), (QList<int>{128, 96, 64, 48, 32}));
        // 140 is 12 away from 128 (tolerance 10) and 20 away from 160 (tolerance 13). No step
        // fits, so 140 itself goes on top. 150 is only 10 away from 160 and keeps that step.
        QCOMPARE(reachableAudioBitrates(choices, 140), (QList<int>{140, 128, 96, 64, 48, 32}));
        QCOMPARE(reachableAudioBitrates(choices, 150).first(), 160);
        // Only a request above the highest reachable rate is lowered. 96 passes although it isn't
        // listed, and an empty list sets no cap.
        QCOMPARE(capAudioBitrate(320, {140, 128}), 140);
        QCOMPARE(capAudioBitrate(96, {140, 128}), 96);
        QCOMPARE(capAudioBitrate(96, {}), 96);

        auto raw = [](double tbr, const char* codec) {
            Quality q{QStringLiteral("a"), QString(), QStringLiteral("ytdlp:raw:140"), MediaType::audio};
            q.isAudioOnly = true;
            q.acodec = QString::fromLatin1(codec);
            // A rate of 0 leaves tbr unset, which models a stream of unknown bitrate.
            if (tbr > 0)
                q.tbr = tbr;
            return q;
        };
        QCOMPARE(nativeAudioKbpsFor(QStringLiteral("m4a"), {raw(129.5, "mp4a.40.2"), raw(48.1, "mp4a.40.5")}), 129.5);
        // One matching stream without a bitrate makes the whole answer unknown, since it could be
        // the highest.
        QCOMPARE(nativeAudioKbpsFor(QStringLiteral("m4a"), {raw(129.5, "mp4a.40.2"), raw(0, "mp4a.40.5")}), std::nullopt);
        // mp3 output gets no native rate even when an mp3 stream is offered.
        QCOMPARE(nativeAudioKbpsFor(QStringLiteral("mp3"), {raw(129.5, "mp3")}), std::nullopt);
    }

    void titles()
    {
        using namespace DownloadOutputMetadataPolicy;
        // A placeholder title gives way to the description, whose hashtag stays because real words
        // surround it. A description of hashtags alone is skipped in the next check.
        QCOMPARE(resolveTitle(MediaType::video, QString(), QStringLiteral("Untitled"), QStringLiteral("Sunset at the beach #travel")),
                 QStringLiteral("Sunset at the beach #travel"));
        QCOMPARE(resolveTitle(MediaType::video, QString(), QStringLiteral("video"), QStringLiteral("#fyp #viral"),
                              QStringLiteral("TravelChannel")),
                 QStringLiteral("Video by TravelChannel"));
        QCOMPARE(resolveTitle(MediaType::video, QStringLiteral("tiktok"), QStringLiteral("video"), QStringLiteral("#fyp")),
                 QStringLiteral("TikTok video"));
        // "Unknown" isn't used as a platform name, so the date fills in.
        QCOMPARE(resolveTitle(MediaType::video, QStringLiteral("Unknown"), {}, {}, {}, QDate(2024, 5, 1)),
                 QStringLiteral("Video 2024-05-01"));
        QCOMPARE(resolveTitle(MediaType::video, QString()), QStringLiteral("Video"));
        QCOMPARE(resolveTitle(MediaType::audio, QStringLiteral("bilibili")), QStringLiteral("Bilibili audio"));
        const QString fbTitle = QStringLiteral("1.2K views \u00B7 35 reactions | Great day at the park");
        const QString fbDescription = QStringLiteral("Great day at the park");
        // The title with view counts is replaced by the description for Facebook only; the same
        // pair under Vimeo keeps its title.
        QCOMPARE(resolveTitle(MediaType::video, QStringLiteral("facebook"), fbTitle, fbDescription), fbDescription);
        QCOMPARE(resolveTitle(MediaType::video, QStringLiteral("vimeo"), fbTitle, fbDescription), fbTitle);
        QString long250;
        // Each emoji takes two UTF-16 units, so cutting by QString length could split one. The
        // limit is 200 code points including the dots: 197 emoji plus "...".
        for (int i = 0; i < 250; ++i)
            long250 += QStringLiteral("😀");
        const QString shortened = resolveTitle(MediaType::video, QString(), {}, long250);
        QCOMPARE(shortened.toUcs4().size(), 200);
        QVERIFY(shortened.endsWith(QStringLiteral("😀...")));
        // Zero-width characters count as blank.
        QCOMPARE(resolveTitle(MediaType::video, QString(), QStringLiteral("\u200B\u200B")), QStringLiteral("Video"));
        QCOMPARE(resolveTitle(MediaType::video, QString(), QStringLiteral("  Road\ttrip\n\nvlog  ")), QStringLiteral("Road trip vlog"));
        // Exactly 40 characters of mixed case and digits. Dropping one character or lowering the
        // case makes it an ordinary title, while a file extension makes no difference.
        const QString opaque = QStringLiteral("AbCdEfGhIjKlMnOpQrStUvWxYz0123456789abcd");
        QVERIFY(isGenericTitle(opaque));
        QVERIFY(isGenericTitle(opaque + QStringLiteral(".mp4")));
        QVERIFY(!isGenericTitle(opaque.toLower()));
        QVERIFY(!isGenericTitle(opaque.left(39)));
    }

    void tiktokOutputs()
    {
        // Photo numbers start at 1, carry no leading zero and must fit the integer range.
        QCOMPARE(TikTokPostOutput::fromReplaySelector(QStringLiteral("tiktok:photo:0")), std::nullopt);
        QCOMPARE(TikTokPostOutput::fromReplaySelector(QStringLiteral("tiktok:photo:01")), std::nullopt);
        QCOMPARE(TikTokPostOutput::fromReplaySelector(QStringLiteral("tiktok:photo:99999999999")), std::nullopt);
        QCOMPARE(TikTokPostOutput::fromReplaySelector(QStringLiteral("tiktok:photo:12"))->stableLabel(), QStringLiteral("Photo 12"));
        QVERIFY(TikTokPostOutput::fromReplaySelector(QStringLiteral("tiktok:video:watermark"))->isVideo());
        const QList<DownloadEntity> post{tiktok(1, QStringLiteral("tiktok:audio")), tiktok(2, QStringLiteral("tiktok:photo:2")),
                                         tiktok(3, QStringLiteral("tiktok:video:sd")), tiktok(4, QStringLiteral("tiktok:photo:1")),
                                         tiktok(5, QStringLiteral("tiktok:video:hd"))};
        // Videos come first with hd before sd, then photos by number, then audio, whatever the
        // input order.
        QCOMPARE(ids(orderTikTokPostDownloads(post)), (QList<qint64>{5, 3, 4, 2, 1}));
        // Siblings are the outputs of the same kind, including the given one, in that same order.
        QCOMPARE(ids(tikTokPostMediaSiblings(post, post[2])), (QList<qint64>{5, 3}));
        QCOMPARE(ids(tikTokPostMediaSiblings(post, post[1])), (QList<qint64>{4, 2}));
        DownloadEntity plain;
        plain.id = 9;
        // A download without a plan has no siblings and is returned alone, though it isn't in the
        // list.
        QCOMPARE(ids(tikTokPostMediaSiblings(post, plain)), QList<qint64>{9});
        // 26214400 divided by 1048576 is 25.
        QCOMPARE(AdaptiveSegmentService::logMessage(8, 26214400), QStringLiteral("Adaptive segments: 8 (bandwidth: 25 MiB/s)"));
    }
};

KORVEL_TEST_CLASS(QualityPoliciesTest);
#include "tst_quality_policies.moc"
