#include "bridge/engine_records.h"
#include "core/binaries/tool_errors.h"
#include "core/errors/error_is.h"
#include "features/media_output/data/save_folder_publisher.h"
#include "features/ytdlp/data/ytdlp/adaptive_one_shot_request.h"
#include "features/ytdlp/data/ytdlp/ytdlp_arguments.h"
#include "features/ytdlp/data/ytdlp/ytdlp_attempt_rules.h"
#include "features/ytdlp/data/ytdlp/ytdlp_media_output_request.h"
#include "features/ytdlp/domain/ytdlp_exception.h"
#include "features/ytdlp/data/ytdlp/ytdlp_output_lines.h"
#include "features/ytdlp/data/ytdlp/ytdlp_publication_failure.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;

Q_DECLARE_METATYPE(YtDlpErrorType)
Q_DECLARE_METATYPE(DownloadErrorCode)
Q_DECLARE_METATYPE(std::optional<YtDlpDownloadStatus>)

namespace {
YtDlpRunFiles runFiles() {
    YtDlpRunFiles files;
    files.workspace = QStringLiteral("/tmp/korvel_downloads/7_00001");
    files.finalPathFile = QStringLiteral("/tmp/korvel_downloads/7_00001/.korvel-final-path");
    return files;
}

YtDlpDownloadRequest request() {
    YtDlpDownloadRequest r;
    r.downloadId = 7;
    r.url = QStringLiteral("http://127.0.0.1:1/clip.mp4");
    r.outputFolder = QStringLiteral("/home/user/Videos");
    return r;
}

YtDlpFormat format(std::optional<int> height, std::optional<QString> vcodec, std::optional<QString> acodec,
                   std::optional<double> tbr = {}) {
    YtDlpFormat f;
    f.height = height;
    f.vcodec = vcodec;
    f.acodec = acodec;
    f.tbr = tbr;
    return f;
}
} // namespace

class YtDlpRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void errorTypeCodes_data() {
        QTest::addColumn<YtDlpErrorType>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<DownloadErrorCode>("code");
        using T = YtDlpErrorType;
        using C = DownloadErrorCode;
        QTest::newRow("notFound") << T::notFound << "notFound" << C::videoNotFound;
        QTest::newRow("geoRestricted") << T::geoRestricted << "geoRestricted" << C::geoRestricted;
        QTest::newRow("loginRequired") << T::loginRequired << "loginRequired" << C::loginRequired;
        QTest::newRow("ageRestricted") << T::ageRestricted << "ageRestricted" << C::ageRestricted;
        QTest::newRow("formatNotAvailable") << T::formatNotAvailable << "formatNotAvailable" << C::formatUnavailable;
        QTest::newRow("networkError") << T::networkError << "networkError" << C::serverError;
        QTest::newRow("networkOffline") << T::networkOffline << "networkOffline" << C::networkOffline;
        QTest::newRow("rateLimited") << T::rateLimited << "rateLimited" << C::rateLimited;
        QTest::newRow("accessDenied") << T::accessDenied << "accessDenied" << C::accessDenied;
        QTest::newRow("contentUnavailable") << T::contentUnavailable << "contentUnavailable" << C::contentUnavailable;
        QTest::newRow("binaryNotFound") << T::binaryNotFound << "binaryNotFound" << C::ytdlpBinaryMissing;
        QTest::newRow("binaryUnavailable") << T::binaryUnavailable << "binaryUnavailable" << C::binaryNotAvailable;
        QTest::newRow("postProcessingFailed") << T::postProcessingFailed << "postProcessingFailed" << C::ffmpegError;
        QTest::newRow("timeout") << T::timeout << "timeout" << C::networkTimeout;
        QTest::newRow("botWall") << T::botWall << "botWall" << C::botWall;
        QTest::newRow("circuitBreakerOpen") << T::circuitBreakerOpen << "circuitBreakerOpen" << C::circuitBreakerOpen;
        QTest::newRow("jsRuntimeUnavailable") << T::jsRuntimeUnavailable << "jsRuntimeUnavailable"
                                              << C::jsRuntimeUnavailable;
        QTest::newRow("potUnavailable") << T::potUnavailable << "potUnavailable" << C::potUnavailable;
        QTest::newRow("browserContextRequired") << T::browserContextRequired << "browserContextRequired"
                                                << C::browserContextRequired;
        QTest::newRow("diskFull") << T::diskFull << "diskFull" << C::diskFull;
        QTest::newRow("unknown") << T::unknown << "unknown" << C::unknown;
    }
    // The finished file is held against the extraction's length only when
    // the run asks for the whole media.
    void theWholeMediaIsHeldAgainstTheExtractedLength_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("held");
        QTest::newRow("whole") << QStringLiteral("none") << true;
        QTest::newRow("no length") << QStringLiteral("no length") << false;
        QTest::newRow("sponsored parts removed") << QStringLiteral("sponsorblock remove") << false;
        QTest::newRow("sponsored parts marked") << QStringLiteral("sponsorblock mark") << true;
        QTest::newRow("sections") << QStringLiteral("sections") << false;
        QTest::newRow("chapters split") << QStringLiteral("split") << false;
        QTest::newRow("live from its start") << QStringLiteral("live") << false;
        QTest::newRow("own post-processor arguments") << QStringLiteral("postprocessor") << false;
    }
    void theWholeMediaIsHeldAgainstTheExtractedLength() {
        QFETCH(QString, change);
        QFETCH(bool, held);
        YtDlpDownloadRequest request;
        request.extractedSeconds = 212.0;
        YtDlpDownloadOptions& o = request.options;
        if (change == QStringLiteral("no length"))
            request.extractedSeconds.reset();
        o.sponsorBlock.enabled = change.startsWith(QStringLiteral("sponsorblock"));
        o.sponsorBlock.action = change.endsWith(QStringLiteral("mark")) ? QStringLiteral("mark") : QStringLiteral("remove");
        if (change == QStringLiteral("sections"))
            o.selectedChapterRanges = {YtDlpChapterRange{10, 20}};
        o.splitChapters = change == QStringLiteral("split");
        o.liveFromStart = change == QStringLiteral("live");
        if (change == QStringLiteral("postprocessor"))
            o.customPostprocessorArgs = QStringLiteral("ffmpeg:-t 5");
        QCOMPARE(wholeMediaSeconds(request), held ? std::optional<double>(212.0) : std::nullopt);
    }

    void errorTypeCodes() {
        QFETCH(YtDlpErrorType, type);
        QFETCH(QString, name);
        QFETCH(DownloadErrorCode, code);
        QCOMPARE(toString(type), name);
        QVERIFY(ytDlpErrorTypeFromString(name) == std::optional(type));
        QCOMPARE(toString(downloadErrorCodeFor(type)), toString(code));
        QCOMPARE(toString(YtDlpException(type, "m").downloadErrorCode()), toString(code));
    }

    // An unknown type takes the classifier's code of its failure line.
    void unknownTypeTakesTheClassifiersCode_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<DownloadErrorCode>("code");
        QTest::newRow("rate limited") << "ERROR: unable to download video data: HTTP Error 429: Too Many Requests"
                                      << DownloadErrorCode::rateLimited;
        QTest::newRow("disk full") << "ERROR: unable to write data: [Errno 28] No space left on device"
                                   << DownloadErrorCode::diskFull;
        QTest::newRow("nothing known") << "m" << DownloadErrorCode::unknown;
    }
    void unknownTypeTakesTheClassifiersCode() {
        QFETCH(QString, message);
        QFETCH(DownloadErrorCode, code);
        QCOMPARE(toString(YtDlpException(YtDlpErrorType::unknown, message).downloadErrorCode()), toString(code));
    }

    // A failed publication becomes the run's own error with its message;
    // any other error stays as it is.
    void publicationFailures() {
        const auto full = errorAs<YtDlpException>(asYtDlpPublicationFailure(
            std::make_exception_ptr(SaveFolderPublicationException(QStringLiteral("no room"), true))));
        QVERIFY(full);
        QCOMPARE(toString(full->type()), toString(YtDlpErrorType::diskFull));
        QCOMPARE(full->message(), QStringLiteral("no room"));
        const auto other = errorAs<YtDlpException>(asYtDlpPublicationFailure(
            std::make_exception_ptr(SaveFolderPublicationException(QStringLiteral("no name")))));
        QVERIFY(other);
        QCOMPARE(toString(other->type()), toString(YtDlpErrorType::unknown));
        QCOMPARE(other->message(), QStringLiteral("no name"));
        const std::exception_ptr unrelated = std::make_exception_ptr(std::runtime_error("boom"));
        QCOMPARE(asYtDlpPublicationFailure(unrelated), unrelated);
    }

    void exceptionTextAndRetryAfter() {
        const YtDlpException plain(YtDlpErrorType::rateLimited, QStringLiteral("slow down"));
        QCOMPARE(plain.toString(), QStringLiteral("YtDlpException(rateLimited): slow down"));
        QVERIFY(plain.metadata().isEmpty());
        QCOMPARE(plain.retryAfterSeconds(), std::nullopt);
        for (const char* key : {"retryAfterSeconds", "retry_after_seconds", "retryAfter", "retry_after"}) {
            const YtDlpException e(YtDlpErrorType::rateLimited, "x", {{QString::fromLatin1(key), 42}});
            QCOMPARE(e.retryAfterSeconds(), std::optional(42));
        }
    }

    void classification_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<YtDlpErrorType>("type");
        using T = YtDlpErrorType;
        QTest::newRow("404") << "ERROR: Unable to download webpage: HTTP Error 404: Not Found" << T::notFound;
        QTest::newRow("403") << "ERROR: unable to download video data: HTTP Error 403: Forbidden" << T::accessDenied;
        QTest::newRow("429") << "ERROR: HTTP Error 429: Too Many Requests" << T::rateLimited;
        QTest::newRow("bot") << "ERROR: [youtube] x: Sign in to confirm you're not a bot" << T::botWall;
        QTest::newRow("age") << "ERROR: Sign in to confirm your age" << T::ageRestricted;
        QTest::newRow("login") << "ERROR: Private video. Sign in if you've been granted access" << T::loginRequired;
        QTest::newRow("format") << "ERROR: Requested format is not available" << T::formatNotAvailable;
        QTest::newRow("refused") << "ERROR: Unable to download webpage: <urlopen error [Errno 111] Connection refused>"
                                 << T::networkError;
        QTest::newRow("offline") << "ERROR: <urlopen error [Errno -3] Temporary failure in name resolution>"
                                 << T::networkOffline;
        QTest::newRow("disk") << "ERROR: unable to write data: [Errno 28] No space left on device" << T::diskFull;
        QTest::newRow("pot") << "ERROR: YOUTUBE_POT_UNAVAILABLE: provider down" << T::potUnavailable;
        QTest::newRow("geo") << "ERROR: The uploader has not made this video available in your country"
                             << T::geoRestricted;
        QTest::newRow("postprocessing") << "ERROR: Postprocessing: Conversion failed!" << T::postProcessingFailed;
        QTest::newRow("other") << "ERROR: something odd" << T::unknown;
    }
    void classification() {
        QFETCH(QString, text);
        QFETCH(YtDlpErrorType, type);
        QCOMPARE(toString(classifyYtDlpFailure(text)), toString(type));
    }

    void stageLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<std::optional<YtDlpDownloadStatus>>("status");
        using S = std::optional<YtDlpDownloadStatus>;
        QTest::newRow("merger") << "[Merger] Merging formats into \"a.mp4\"" << S(YtDlpDownloadStatus::merging);
        QTest::newRow("remux") << "[VideoRemuxer] Remuxing video" << S(YtDlpDownloadStatus::remuxing);
        QTest::newRow("convert") << "[VideoConvertor] Converting" << S(YtDlpDownloadStatus::converting);
        QTest::newRow("audio") << "[ExtractAudio] Destination: a.mp3" << S(YtDlpDownloadStatus::converting);
        QTest::newRow("fixup") << "[FixupM3u8] Fixing" << S(YtDlpDownloadStatus::postProcessing);
        QTest::newRow("metadata") << "[Metadata] Adding metadata" << S(YtDlpDownloadStatus::postProcessing);
        QTest::newRow("download") << "[download] 10.0% of 1MiB" << S();
    }
    void stageLines() {
        QFETCH(QString, line);
        QFETCH(std::optional<YtDlpDownloadStatus>, status);
        QVERIFY(stageOfLine(line) == status);
    }

    void templatesStayInTheWorkspace_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("confined");
        QTest::newRow("default") << "%(title)s.%(ext)s" << "%(title)s.%(ext)s";
        QTest::newRow("parent") << "../../%(title)s.%(ext)s" << ".._.._%(title)s.%(ext)s";
        QTest::newRow("absolute") << "/etc/%(id)s" << "_etc_%(id)s";
        QTest::newRow("backslash") << "..\\x.%(ext)s" << ".._x.%(ext)s";
        QTest::newRow("dots only") << ".." << "%(title)s.%(ext)s";
    }
    void templatesStayInTheWorkspace() {
        QFETCH(QString, given);
        QFETCH(QString, confined);
        QCOMPARE(confinedOutputTemplate(given), confined);
    }

    void baseArguments() {
        const auto args = ytdlpDownloadArguments(request(), runFiles());
        for (const char* flag : {"--ignore-config", "--no-mtime", "--no-playlist", "--newline"}) {
            QVERIFY2(args.contains(QString::fromLatin1(flag)), flag);
        }
        QCOMPARE(args.at(args.indexOf("-P") + 1), runFiles().workspace);
        QCOMPARE(args.at(args.indexOf("--print-to-file") + 1), QStringLiteral("after_move:filepath"));
        // The URL comes after "--", so a URL can never be read as an option.
        QCOMPARE(args.mid(args.size() - 2), QStringList({"--", request().url}));
    }

    void secretsStayOffTheCommandLine() {
        auto r = request();
        r.options.downloadOptions.proxyUrl = QStringLiteral("http://alice:s3cret@127.0.0.1:8080");
        r.options.headers = QStringList{QStringLiteral("Authorization: Bearer tok\"en\nX")};
        r.cookiesFile = QStringLiteral("/home/user/cookies.txt");
        auto files = runFiles();
        files.cookieLease = QStringLiteral("/tmp/korvel_downloads/.korvel-ytdlp-cookies-abc/cookies.txt");
        files.privateConfig = QStringLiteral("/tmp/korvel_downloads/.korvel-ytdlp-auth-abc/headers.conf");
        const QString joined = ytdlpDownloadArguments(r, files).join(QLatin1Char('\n'));
        QVERIFY(!joined.contains(QLatin1String("s3cret")));
        QVERIFY(!joined.contains(QLatin1String("Bearer")));
        QVERIFY(!joined.contains(QLatin1String("/home/user/cookies.txt")));
        QVERIFY(joined.contains(*files.cookieLease));
        QVERIFY(joined.contains(*files.privateConfig));

        const auto config = ytdlpPrivateConfigText(r);
        QVERIFY(config);
        QCOMPARE(*config, QStringLiteral("--proxy \"http://alice:s3cret@127.0.0.1:8080\"\n"
                                         "--add-headers \"Authorization:Bearer tok\\\"enX\"\n"));
    }

    void plainProxyGoesOnTheCommandLine() {
        auto r = request();
        r.options.downloadOptions.proxyUrl = QStringLiteral(" http://127.0.0.1:8080 ");
        const auto args = ytdlpDownloadArguments(r, runFiles());
        QCOMPARE(args.at(args.indexOf("--proxy") + 1), QStringLiteral("http://127.0.0.1:8080"));
        QCOMPARE(ytdlpPrivateConfigText(r), std::nullopt);
    }

    void optionMapping() {
        auto r = request();
        r.options.extractAudio = true;
        r.options.audioFormat = QStringLiteral("m4a");
        r.options.audioBitrateKbps = 192;
        r.options.downloadOptions.minDuration = 10;
        r.options.downloadOptions.maxDuration = 600;
        r.options.downloadOptions.dateAfter = QStringLiteral("2024-01-01");
        r.options.downloadOptions.speedLimitBytes = 1000;
        r.subtitles.enabled = true;
        r.subtitles.autoOnly = true;
        r.subtitles.languages = QStringList{QStringLiteral("en"), QStringLiteral("../evil")};
        const auto args = ytdlpDownloadArguments(r, runFiles());
        QCOMPARE(args.at(args.indexOf("--audio-format") + 1), QStringLiteral("m4a"));
        QCOMPARE(args.at(args.indexOf("--audio-quality") + 1), QStringLiteral("192K"));
        QCOMPARE(args.at(args.indexOf("--match-filters") + 1), QStringLiteral("duration>=10 & duration<=600"));
        QVERIFY(!args.contains("--dateafter"));
        QVERIFY(!args.contains("--merge-output-format"));
        QVERIFY(args.contains("--write-auto-subs"));
        QVERIFY(!args.contains("--write-subs"));
        QCOMPARE(args.at(args.indexOf("--sub-langs") + 1), QStringLiteral("en"));
        QCOMPARE(args.at(args.indexOf("--limit-rate") + 1), QStringLiteral("1000"));
        QCOMPARE(args.at(args.indexOf("--http-chunk-size") + 1), QStringLiteral("10M"));
    }

    void formatRules() {
        QVERIFY(format(std::nullopt, QStringLiteral("none"), QStringLiteral("opus")).isAudioOnly());
        QVERIFY(format(std::nullopt, std::nullopt, QStringLiteral("mp4a")).isAudioOnly());
        QVERIFY(!format(std::nullopt, std::nullopt, QStringLiteral("none")).isAudioOnly());
        QVERIFY(format(720, QStringLiteral("avc1"), QStringLiteral("none")).isVideoOnly());
        QVERIFY(format(720, QStringLiteral("avc1"), std::nullopt).isVideoOnly());

        YtDlpFormat f = format(1080, QStringLiteral("avc1"), QStringLiteral("none"));
        f.fps = 59.94;
        f.formatId = QStringLiteral("137");
        QCOMPARE(f.qualityLabelWithFrameRate(), QStringLiteral("1080p60"));
        QCOMPARE(f.qualityLabel(), QStringLiteral("1080p"));
        f.height.reset();
        f.resolution = QStringLiteral("1920x1080");
        QCOMPARE(f.qualityLabelWithFrameRate(), QStringLiteral("1920x1080"));
        QCOMPARE(f.qualityLabel(), QStringLiteral("1920x1080"));
        f.formatNote = QStringLiteral("Premium");
        QCOMPARE(f.qualityLabel(), QStringLiteral("Premium"));
    }

    void videoInfoFromEngineRecord() {
        bridge::YtDlpVideoInfoDto dto;
        dto.extractor = QStringLiteral("youtube:tab");
        dto.uploadDate = QStringLiteral("20240230");
        bridge::YtDlpFormatDto small;
        small.formatId = QStringLiteral("a");
        small.vcodec = QStringLiteral("none");
        small.acodec = QStringLiteral("opus");
        small.tbr = 50;
        small.height = 0;
        small.language = QStringLiteral("  ");
        bridge::YtDlpFormatDto big = small;
        big.formatId = QStringLiteral("b");
        big.tbr = 160;
        bridge::YtDlpFormatDto video;
        video.formatId = QStringLiteral("v");
        video.vcodec = QStringLiteral("vp9");
        video.height = 720;
        dto.formats = {small, video, big};
        const auto info = YtDlpVideoInfo::fromDto(dto);
        QCOMPARE(info.title, QStringLiteral("Untitled"));
        QCOMPARE(info.platform, QStringLiteral("youtube"));
        QCOMPARE(info.uploadDate, std::nullopt);
        QCOMPARE(info.formats.size(), 3);
        QCOMPARE(info.formats.first().height, std::nullopt);
        QCOMPARE(info.formats.first().language, std::nullopt);
        QCOMPARE(info.audioFormats().first().formatId, QStringLiteral("b"));
        QCOMPARE(info.videoFormats().size(), 1);
        QCOMPARE(uploadDateFromText(QStringLiteral("20240229")), std::optional(QDate(2024, 2, 29)));
        QCOMPARE(platformFromExtractor(QStringLiteral("X")), QStringLiteral("twitter"));
        QCOMPARE(platformFromExtractor(QStringLiteral("Vimeo")), QStringLiteral("vimeo"));
        QCOMPARE(platformFromExtractor(std::nullopt), QStringLiteral("unknown"));
    }

    void attemptOutcomeRanges() {
        QCOMPARE(youtubeEngineRevision(true, QStringLiteral("2023.03.04")), QStringLiteral("2.0.0-korvel.1"));
        QCOMPARE(youtubeEngineRevision(false, std::nullopt), QStringLiteral("yt-dlp:unknown:no-pot"));
        YouTubeAttemptOutcome ok;
        ok.recoveryChainId = QStringLiteral("abc_DEF-12");
        ok.recoveryReason = QStringLiteral("hls_fallback");
        ok.processAttemptIndex = 0;
        ok.partialBytes = 0;
        QVERIFY(isRecordableOutcome(ok));
        QVERIFY(isRecordableOutcome(YouTubeAttemptOutcome{}));
        auto shortChain = ok;
        shortChain.recoveryChainId = QStringLiteral("abc");
        auto badChain = ok;
        badChain.recoveryChainId = QStringLiteral("abc def ghi");
        auto badReason = ok;
        badReason.recoveryReason = QStringLiteral("retry");
        auto negative = ok;
        negative.partialBytes = -1;
        auto longRevision = ok;
        longRevision.engineRevision = QString(257, QLatin1Char('r'));
        for (const auto& bad : {shortChain, badChain, badReason, negative, longRevision}) {
            QVERIFY(!isRecordableOutcome(bad));
        }
    }

    void httpRecoveryMapAnnouncesChanges() {
        YouTubeHttpRecovery recovery;
        QSignalSpy spy(&recovery, &YouTubeHttpRecovery::changed);
        recovery.set(5, 1);
        recovery.set(5, 1);
        recovery.set(5, 4);
        recovery.set(5, 2);
        QCOMPARE(recovery.active().value(5), 2);
        recovery.clear(5);
        recovery.clear(5);
        QCOMPARE(spy.count(), 3);
        QVERIFY(recovery.active().isEmpty());
    }

    void httpChunking_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("chunked");
        QTest::newRow("progressive") << "https://cdn.example.com/v/clip.mp4?sig=1" << true;
        QTest::newRow("watch page") << "https://www.youtube.com/watch?v=abcdefghijk" << true;
        QTest::newRow("hls") << "https://cdn.example.com/live/index.M3U8?token=x" << false;
        QTest::newRow("dash") << "http://127.0.0.1:8080/manifest.mpd" << false;
        QTest::newRow("not http") << "ftp://example.com/clip.mp4" << false;
        QTest::newRow("blank") << "" << false;
    }
    void httpChunking() {
        QFETCH(QString, url);
        QFETCH(bool, chunked);
        QCOMPARE(ytdlpUsesHttpChunking(url), chunked);
    }

    void oneShotRequestChecksAndWipes() {
        const QString url = QStringLiteral("https://cdn.example.com/manifest.m3u8");
        AdaptiveOneShotRequest request(QString::fromLatin1(QByteArray("a=1&b=2").toBase64()),
                                       AdaptiveManifestHint::hls, url);
        QCOMPARE(request.body(), QByteArray("a=1&b=2"));
        request.discard();
        QVERIFY(request.isDiscarded());
        QVERIFY(request.body().isEmpty());

        const QString tooLarge = QString::fromLatin1(QByteArray(AdaptiveOneShotRequest::kMaxBodyBytes + 1, 'x').toBase64());
        const QString atLimit = QString::fromLatin1(QByteArray(AdaptiveOneShotRequest::kMaxBodyBytes, 'x').toBase64());
        QCOMPARE(AdaptiveOneShotRequest(atLimit, AdaptiveManifestHint::dash, url).body().size(),
                 AdaptiveOneShotRequest::kMaxBodyBytes);
        for (const auto& [body, target] : {std::pair{tooLarge, url}, std::pair{QStringLiteral("not base64!"), url},
                                          std::pair{QStringLiteral("YQ=="), QStringLiteral("file:///etc/passwd")}}) {
            try {
                AdaptiveOneShotRequest bad(body, AdaptiveManifestHint::f4m, target);
                QFAIL("accepted");
            } catch (const FormatException& error) {
                QCOMPARE(error.message(), QStringLiteral("adaptive_post_body_invalid"));
            }
        }
    }
};

KORVEL_TEST_CLASS(YtDlpRulesTest);
#include "tst_ytdlp_rules.moc"
