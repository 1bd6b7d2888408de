/*
 * Checks the rules that turn a download request into yt-dlp arguments, an output file name and a
 * final quality label. The functions are called directly with made-up values, without network
 * access or a yt-dlp process, and their results are compared as plain values. Most planning tests
 * start from requestWith and then change the few fields that matter to them. The tests share no
 * state, so their order is free.
 */
#include "core/utils/files/file_utils.h"
#include "features/download_runtime/domain/orchestration/ytdlp_completion_rules.h"
#include "features/ytdlp/domain/ytdlp_format_planning.h"
#include "features/download_runtime/domain/orchestration/ytdlp_output_naming.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {
// Builds the smallest request the planning tests need. The page address is fixed, so a test that
// looks at the source URL can name it.
StartDownloadRequest requestWith(const QString& locator, MediaType type,
                                 const QString& label = QStringLiteral("720p")) {
    StartDownloadRequest r;
    // Despite its name, this field takes the locator here as plain text, such as "ytdlp:720p".
    r.quality.encryptedUrl = locator;
    r.quality.mediaType = type;
    r.quality.qualityText = label;
    r.videoInfo.url = QStringLiteral("https://example.com/watch/1");
    return r;
}

// Turns a failure into its message by rethrowing it. The result must be a failure, since
// rethrowing a null exception pointer is undefined; an exception of a type other than AppException
// passes on to the caller.
QString failureMessageOf(const Result<QString>& result) {
    try {
        std::rethrow_exception(result.exceptionOrNull());
    } catch (const AppException& e) {
        return e.message();
    }
    return {};
}
} // namespace

class PlanningAndNamingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsesLocators() {
        using YtdlpFormatPlanning::parseYtdlpFormat;
        // Fixes the preferences, so the cases below differ only in locator and language.
        const auto parse = [](const QString& locator, std::optional<QString> language = std::nullopt) {
            return parseYtdlpFormat(locator, AudioCodecPreference::aac, language,
                                    ContainerFormatPreference::mp4, FpsPreference::auto_, false, 1080,
                                    VideoCodecPreference::h264);
        };
        // A locator that cannot be used gives an empty parse, not an error. That covers a prefix
        // with nothing after it, a missing colon and a raw form without an id. The opus locator is
        // refused as a whole too, while the M4A one further down is accepted.
        QCOMPARE(parse(QStringLiteral("ytdlp:")), YtdlpFormatParse());
        QCOMPARE(parse(QStringLiteral("ytdlp")), YtdlpFormatParse());
        QCOMPARE(parse(QStringLiteral("ytdlp:rawaudio:251:opus")), YtdlpFormatParse());
        QCOMPARE(parse(QStringLiteral("ytdlp:raw")), YtdlpFormatParse());
        // The keyword is matched without regard to case, and the part after the next colon
        // switches chapter splitting on.
        const auto best = parse(QStringLiteral("ytdlp:BEST:split_chapters"));
        QVERIFY(best.format && !best.format->isEmpty());
        QCOMPARE(best.videoFormat, std::optional<QString>(QStringLiteral("mp4")));
        QVERIFY(best.splitChapters);
        const auto audio = parse(QStringLiteral("ytdlp:audio:OPUS"), QStringLiteral("de"));
        QCOMPARE(audio.audioFormat, std::optional<QString>(QStringLiteral("opus")));
        QCOMPARE(audio.sortOptions, std::optional<QString>(QStringLiteral("acodec:opus")));
        // yt-dlp reads a slash as "or else", so German audio is tried first and any best audio is
        // the fallback when no such track exists.
        QVERIFY(audio.format->startsWith(QStringLiteral("bestaudio[acodec!=none][language=de]/bestaudio")));
        // With no codec in the locator the result is mp3, even though the fixed preference is aac.
        QCOMPARE(parse(QStringLiteral("ytdlp:audio")).audioFormat,
                 std::optional<QString>(QStringLiteral("mp3")));
        // The format id is passed on as it stands, and only the container name is put in lower
        // case.
        const auto raw = parse(QStringLiteral("ytdlp:rawaudio:140:M4A"));
        QCOMPARE(raw.format, std::optional<QString>(QStringLiteral("140")));
        QCOMPARE(raw.audioFormat, std::optional<QString>(QStringLiteral("m4a")));
        const auto resolution = parse(QStringLiteral("ytdlp:720p"));
        QVERIFY(resolution.format && resolution.format->contains(QStringLiteral("720")));
    }

    void plansAudioLabelsAndRawCodecs() {
        auto r = requestWith(QStringLiteral("ytdlp:audio"), MediaType::audio, QStringLiteral("Audio"));
        // The trailing space and the capitals show that the value is trimmed and lowered to
        // "flac". It also wins over the locator, which by itself would give mp3.
        r.audioOutputFormat = QStringLiteral("FLAC ");
        r.audioBitrateKbps = 320;
        auto plan = YtdlpFormatPlanning::plan(r, VideoPlatform::unknown, false);
        QCOMPARE(plan.audioFormat, std::optional<QString>(QStringLiteral("flac")));
        QCOMPARE(plan.qualityLabel, QStringLiteral("FLAC · 320kbps"));
        QCOMPARE(plan.targetHeight, std::nullopt);
        // Without a bitrate the plan goes back to the request's own label, although the output
        // format is still FLAC.
        r.audioBitrateKbps.reset();
        QCOMPARE(YtdlpFormatPlanning::plan(r, VideoPlatform::unknown, false).qualityLabel,
                 QStringLiteral("Audio"));

        auto rawAudio = requestWith(QStringLiteral("ytdlp:raw:140"), MediaType::audio);
        rawAudio.quality.isAudioOnly = true;
        // The codec string is a full one with its profile; the plan takes the m4a container from
        // it, as the locator names none.
        rawAudio.quality.acodec = QStringLiteral("mp4a.40.2");
        QCOMPARE(YtdlpFormatPlanning::plan(rawAudio, VideoPlatform::unknown, false).audioFormat,
                 std::optional<QString>(QStringLiteral("m4a")));
    }

    // The plan carries its label's height: a video's is its target height;
    // an audio label is read though no video height is targeted (-1: none).
    void plansTheLabelHeight_data() {
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bitrate");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("target");
        QTest::newRow("video") << false << "1080p60" << 0 << 1080 << 1080;
        QTest::newRow("video without a height") << false << "Best" << 0 << -1 << -1;
        // The height in the text is kept as the label's height, 2160, yet an audio download has no
        // target height.
        QTest::newRow("audio of a tall label") << true << "2160p" << 0 << 2160 << -1;
        // With 192 kbps the plan writes its own audio label, which holds no height, so the 2160 of
        // the request's text is lost.
        QTest::newRow("audio with its own label") << true << "2160p" << 192 << -1 << -1;
        QTest::newRow("audio") << true << "Audio" << 0 << -1 << -1;
    }
    void plansTheLabelHeight() {
        QFETCH(bool, audio);
        QFETCH(QString, text);
        QFETCH(int, bitrate);
        QFETCH(int, height);
        QFETCH(int, target);
        auto r = audio ? requestWith(QStringLiteral("ytdlp:audio:mp3"), MediaType::audio, text)
                       : requestWith(QStringLiteral("ytdlp:best"), MediaType::video, text);
        if (bitrate > 0) {
            r.audioBitrateKbps = bitrate;
        }
        const auto plan = YtdlpFormatPlanning::plan(r, VideoPlatform::unknown, false);
        // Test columns hold plain ints here, so -1 is turned back into an empty optional before
        // the comparison.
        const auto known = [](int value) { return value < 0 ? std::nullopt : std::optional<int>(value); };
        QCOMPARE(plan.qualityLabelHeight, known(height));
        QCOMPARE(plan.targetHeight, known(target));
    }

    void liveFallbackOnlyForVideo() {
        auto r = requestWith(QStringLiteral("ytdlp:720p"), MediaType::video);
        r.videoInfo.isLive = true;
        const auto plan = YtdlpFormatPlanning::plan(r, VideoPlatform::unknown, false);
        // The live alternative is added behind a slash, so it is a fallback; the next check makes
        // sure that the selection by height is still there.
        QVERIFY(plan.format->contains(QStringLiteral("/best[protocol^=m3u8]")));
        QVERIFY(plan.format->contains(QStringLiteral("720")));
        auto audio = requestWith(QStringLiteral("ytdlp:audio:mp3"), MediaType::audio);
        audio.videoInfo.isLive = true;
        QVERIFY(!YtdlpFormatPlanning::plan(audio, VideoPlatform::unknown, false)
                     .format->contains(QStringLiteral("m3u8")));
    }

    void urlsAndChapters() {
        auto r = requestWith(QStringLiteral("ytdlp:best"), MediaType::video);
        r.videoInfo.resolvedMediaUrl = QStringLiteral("https://cdn.example.com/v.mp4");
        r.videoInfo.chapters = {{QStringLiteral("Intro"), 0.0, 12.5}};
        const auto plan = YtdlpFormatPlanning::plan(r, VideoPlatform::unknown, false);
        // The resolved address becomes the one to download from, and the page's address is kept
        // beside it as the source.
        QCOMPARE(plan.url, QStringLiteral("https://cdn.example.com/v.mp4"));
        QCOMPARE(plan.sourceUrl, std::optional<QString>(QStringLiteral("https://example.com/watch/1")));
        // The whole string is compared, so the order of the keys, the missing spaces and a zero
        // written as 0.0 are all part of the result.
        QCOMPARE(plan.chaptersJson, std::optional<QString>(QStringLiteral(
                                        "[{\"title\":\"Intro\",\"startTime\":0.0,\"endTime\":12.5}]")));
    }

    void deviceProbeOnlyAbove1080() {
        auto r = requestWith(QStringLiteral("ytdlp:1080p"), MediaType::video, QStringLiteral("1080p"));
        r.enforceUniversalPlaybackProfile = true;
        r.playbackTarget = PlaybackPlatformTarget::windows;
        QVERIFY(!YtdlpFormatPlanning::needsDeviceProbe(r));
        // Only the label changes while the locator still says 1080p, so the probe is decided by
        // the label's height.
        r.quality.qualityText = QStringLiteral("2160p");
        QVERIFY(YtdlpFormatPlanning::needsDeviceProbe(r));
        // The same 2160p request needs no probe once the target is macOS, so height alone is not
        // enough.
        r.playbackTarget = PlaybackPlatformTarget::macos;
        QVERIFY(!YtdlpFormatPlanning::needsDeviceProbe(r));
    }

    void namesFiles() {
        using namespace YtdlpOutputNaming;
        const auto video = baseNameFor(QStringLiteral("My Video"), QStringLiteral("1080p"), false,
                                       std::nullopt, QStringLiteral("mp4"));
        QCOMPARE(video.name, QStringLiteral("My Video.mp4"));
        // The label is returned apart from the name, so it can be added later, once the path
        // limits are known.
        QCOMPARE(video.labelSuffix, QStringLiteral(" [1080p]"));
        QCOMPARE(baseNameFor(QStringLiteral("Song"), QString(), true, std::nullopt, std::nullopt).name,
                 QStringLiteral("Song.mp3"));
        // A title must not be able to leave the save folder. Slashes become underscores and the
        // leading dots are dropped, so "../../etc/passwd" ends as "_.._etc_passwd"; with no format
        // given, a video gets mp4.
        QCOMPARE(baseNameFor(QStringLiteral("../../etc/passwd"), QString(), false, std::nullopt, std::nullopt)
                     .name,
                 QStringLiteral("_.._etc_passwd.mp4"));
        const auto bounded = boundOutputFilenameToPathLimit(video.name, video.labelSuffix,
                                                            QStringLiteral("/v"), QStringLiteral("/t"));
        // With short folders there is room for the label, which goes in front of the extension:
        // "My Video" + " [1080p]" + ".mp4".
        QCOMPARE(bounded.dataOrNull(), std::optional<QString>(QStringLiteral("My Video [1080p].mp4")));
        // The folder path is 231 characters long, a slash and 230 letters, which leaves too little
        // room for a file name.
        const QString longFolder = QLatin1Char('/') + QString(230, QLatin1Char('a'));
        QVERIFY(failureMessageOf(boundOutputFilenameToPathLimit(video.name, video.labelSuffix, longFolder,
                                                                QStringLiteral("/t")))
                    .startsWith(QStringLiteral("The save folder path is too long")));
        // The same long path is now the temporary folder. Each folder is checked for itself and
        // has its own message, so the user learns which one to shorten.
        QVERIFY(failureMessageOf(boundOutputFilenameToPathLimit(video.name, video.labelSuffix,
                                                                QStringLiteral("/v"), longFolder))
                    .startsWith(QStringLiteral("The temporary folder path is too long")));
        // yt-dlp reads a percent sign in a template as the start of a field, so a literal one is
        // doubled. The extension is left for yt-dlp to fill in.
        QCOMPARE(outputTemplateFor(QStringLiteral("50% off.mp4")), QStringLiteral("50%% off.%(ext)s"));
        // A template that is passed in replaces the one made from the file name and is returned
        // unchanged.
        QCOMPARE(outputTemplateFor(QStringLiteral("50% off.mp4"), QStringLiteral("%(id)s.%(ext)s")),
                 QStringLiteral("%(id)s.%(ext)s"));
        QVERIFY(isAdaptiveManifestUrl(QStringLiteral("https://a.b/live/INDEX.M3U8")));
        // Only the path counts: an m3u8 name inside the query does not make the address a
        // manifest.
        QVERIFY(!isAdaptiveManifestUrl(QStringLiteral("https://a.b/video?u=x.m3u8")));
    }

    void finalExtension_data() {
        QTest::addColumn<QString>("audio");
        QTest::addColumn<bool>("extractAudio");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("mismatch");
        // Extensions are compared without regard to case, so MP4 satisfies mp4.
        QTest::newRow("match") << "" << false << "/a/b.MP4" << "mp4" << "";
        QTest::newRow("video differs") << "" << false << "/a/b.webm" << "mp4" << "mp4/webm";
        // When audio is extracted, the wanted audio format is compared and the video format is
        // ignored: mp3 against m4a, not mp4.
        QTest::newRow("audio differs") << "mp3" << true << "/a/b.m4a" << "mp4" << "mp3/m4a";
        // "best", "auto" and an empty format name no particular extension, so whatever was
        // delivered is accepted.
        QTest::newRow("best") << "" << false << "/a/b.webm" << "best" << "";
        QTest::newRow("auto audio") << "auto" << true << "/a/b.opus" << "mp4" << "";
        QTest::newRow("empty") << "" << false << "/a/b.webm" << "" << "";
    }
    void finalExtension() {
        QFETCH(QString, audio);
        QFETCH(bool, extractAudio);
        QFETCH(QString, path);
        QFETCH(QString, video);
        QFETCH(QString, mismatch);
        const auto found = YtdlpCompletionRules::finalExtensionMismatch(audio, extractAudio, path, video);
        // Joins both sides into one string such as "mp4/webm", so a single column covers the
        // expected and the actual extension, and an empty one means no mismatch.
        QCOMPARE(found ? found->expected + "/" + found->actual : QString(), mismatch);
    }

    void deliveredLabels() {
        using YtdlpCompletionRules::deliveredVideoQualityLabel;
        // An empty result means that the label already fits. Of the two sides the smaller counts:
        // 1080 and 1920 match "1080p", as a portrait video needs, and further down 720 and 1280
        // give "720p".
        QCOMPARE(deliveredVideoQualityLabel(std::nullopt, 1080, 1920, QStringLiteral("1080p")), std::nullopt);
        // Just the height inside the label is replaced, so the frame rate and the container
        // survive: "1080p60 MP4" becomes "720p60 MP4".
        QCOMPARE(deliveredVideoQualityLabel(720, std::nullopt, std::nullopt, QStringLiteral("1080p60 MP4")),
                 std::optional<QString>(QStringLiteral("720p60 MP4")));
        QCOMPARE(deliveredVideoQualityLabel(1080, std::nullopt, std::nullopt, QStringLiteral("1080p")),
                 std::nullopt);
        QCOMPARE(deliveredVideoQualityLabel(std::nullopt, 720, 1280, QStringLiteral("1080p")),
                 std::optional<QString>(QStringLiteral("720p")));
        QCOMPARE(YtdlpCompletionRules::hlsFallbackLabel(720), QStringLiteral("720p (HLS fallback)"));
        // Without a known height the label names the fallback alone, with no empty brackets or
        // stray "p".
        QCOMPARE(YtdlpCompletionRules::hlsFallbackLabel(std::nullopt), QStringLiteral("HLS fallback"));
    }
};

KORVEL_TEST_CLASS(PlanningAndNamingTest);
#include "tst_planning_and_naming.moc"
