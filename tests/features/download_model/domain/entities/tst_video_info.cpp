/*
 * Pins down small value types that describe a video: which URL is downloaded, what counts as live,
 * how times and track names are shown, and how equality and hashing agree. A large part concerns
 * locators, colon-separated strings such as "ytdlp:audio" or "gallerydl:7" that name a chosen
 * variant and are parsed back into fields. Refused input comes back as an empty optional, so the
 * tests look for that as well as for parsed values.
 */
#include "features/download_model/domain/entities/engine_locator.h"
#include "features/download_model/domain/entities/tiktok_catalog.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/download_model/domain/entities/video_preview.h"
#include "features/downloads/domain/enum_compare.h"
#include "optional_text_metatype.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;


class VideoInfoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void downloadTargetUrl_data()
    {
        QTest::addColumn<std::optional<QString>>("resolved");
        QTest::addColumn<QString>("expected");
        const QString page = QStringLiteral("https://site/page");
        // Spaces are trimmed and the scheme is lowered before the URL is accepted. The rows below
        // fall back to the page URL: ftp and blob are not web schemes, blank or absent text holds
        // no address, and an https address without a host can't be fetched.
        QTest::newRow("upper scheme, spaces") << std::optional<QString>(QStringLiteral("  HTTPS://cdn.example/v.mp4  "))
                                              << "https://cdn.example/v.mp4";
        QTest::newRow("ftp") << std::optional<QString>(QStringLiteral("ftp://cdn/v.mp4")) << page;
        QTest::newRow("blob") << std::optional<QString>(QStringLiteral("blob:https://x/1")) << page;
        QTest::newRow("spaces") << std::optional<QString>(QStringLiteral("   ")) << page;
        QTest::newRow("absent") << std::optional<QString>() << page;
        QTest::newRow("no host") << std::optional<QString>(QStringLiteral("https:///x")) << page;
    }
    void downloadTargetUrl()
    {
        QFETCH(std::optional<QString>, resolved);
        QFETCH(QString, expected);
        VideoInfo info;
        info.url = QStringLiteral("https://site/page");
        info.resolvedMediaUrl = resolved;
        QCOMPARE(info.downloadTargetUrl(), expected);
    }

    void derivedFacts()
    {
        VideoInfo info;
        info.liveStatus = QStringLiteral("was_live");
        QVERIFY(!info.isLiveStream());
        info.liveStatus = QStringLiteral("is_live");
        QVERIFY(info.isLiveStream());
        QVERIFY(!info.isCarousel());
        info.galleryItems = QList<GalleryItem>{};
        QVERIFY(!info.isCarousel());
        QVERIFY(!info.hasSubtitleInfo());
        info.availableAutoSubtitles.append({QStringLiteral("en"), QString(), true});
        QVERIFY(info.hasSubtitleInfo());
        auto other = info;
        QVERIFY(info == other);
        other.youtubeExtractionReceipt = std::make_shared<YouTubeExtractionReceipt>();
        QVERIFY(!(info == other)); // receipts compare by identity
    }

    void chapterAndTrackTexts()
    {
        // The seconds are rounded before they are split, so 59.5 becomes 60 and shows as 01:00,
        // not 00:60. 75.4 rounds down to 75, which is 01:15.
        QCOMPARE((ChapterInfo{QString(), 59.5, 0}.formattedStartTime()), QStringLiteral("01:00"));
        QCOMPARE((ChapterInfo{QString(), 0, 0}.formattedStartTime()), QStringLiteral("00:00"));
        QCOMPARE((ChapterInfo{QString(), 75.4, 0}.formattedStartTime()), QStringLiteral("01:15"));
        QCOMPARE((ChapterInfo{QString(), 3725, 0}.formattedStartTime()), QStringLiteral("01:02:05"));
        QCOMPARE((ChapterInfo{QString(), 36000, 0}.formattedStartTime()), QStringLiteral("10:00:00"));
        // Not-a-number has no integer value to convert, so it is shown as zero.
        QCOMPARE((ChapterInfo{QString(), qQNaN(), 0}.formattedStartTime()), QStringLiteral("00:00"));
        QCOMPARE((SubtitleTrackInfo{QStringLiteral("de"), QString(), false}.displayName()), QStringLiteral("de"));
        QCOMPARE((SubtitleTrackInfo{QStringLiteral("de"), QStringLiteral("German"), false}.displayName()),
                 QStringLiteral("German (de)"));
    }

    void qualityEquality()
    {
        Quality a{QStringLiteral("1080p"), QString(), QStringLiteral("ytdlp:1080p"), MediaType::video};
        Quality b = a;
        // tbr takes part in equality: two qualities that differ in it alone are different, and
        // once the values agree the hashes must match too.
        a.tbr = 100;
        b.tbr = 101;
        QVERIFY(!(a == b));
        b.tbr = 100;
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(a.toString().startsWith(QStringLiteral("Quality(qualityText: 1080p")));
        // The match is case-sensitive and this unknown text falls back to video, so "Audio" does
        // not give audio.
        KORVEL_COMPARE_ENUM(mediaTypeFromString(QStringLiteral("Audio")), MediaType::video);
    }

    void ytdlpLocators()
    {
        // Upper-case words are accepted and the format is stored in lower case; without a format,
        // mp3 is used.
        auto audio = YtdlpLocator::parse(QStringLiteral("ytdlp:AUDIO:FLAC"));
        QVERIFY(audio);
        QCOMPARE(audio->kind, YtdlpLocator::Kind::audio);
        QCOMPARE(audio->audioFormat, QStringLiteral("flac"));
        QCOMPARE(YtdlpLocator::parse(QStringLiteral("ytdlp:audio"))->audioFormat, QStringLiteral("mp3"));
        // Raw audio is not open to every format: with the same id 251, opus is refused and M4A is
        // taken.
        QVERIFY(!YtdlpLocator::parse(QStringLiteral("ytdlp:rawaudio:251:opus")));
        QCOMPARE(YtdlpLocator::parse(QStringLiteral("ytdlp:rawaudio:251:M4A"))->audioFormat, QStringLiteral("m4a"));
        QVERIFY(!YtdlpLocator::parse(QStringLiteral("ytdlp:raw")));
        QCOMPARE(YtdlpLocator::parse(QStringLiteral("ytdlp:raw:137+140"))->selector, QStringLiteral("137+140"));
        QCOMPARE(YtdlpLocator::parse(QStringLiteral("ytdlp:1080p"))->height, 1080);
        // The number exceeds the range of a 32-bit int, so the parse is refused instead of
        // wrapping to a wrong height.
        QVERIFY(!YtdlpLocator::parse(QStringLiteral("ytdlp:99999999999p")));
        QVERIFY(YtdlpLocator::parse(QStringLiteral("ytdlp:best:mp4:split_chapters"))->splitChapters);
        QVERIFY(!YtdlpLocator::parse(QStringLiteral("ytdlp:best:mp4"))->splitChapters);
        QVERIFY(!YtdlpLocator::parse(QStringLiteral("ytdlp")));
        QVERIFY(!YtdlpLocator::parse(QStringLiteral("ytdlp:whatever")));
        QVERIFY(!YtdlpLocator::parse(QStringLiteral("ytdlp:subtitle:auto:")));
        // The language tag keeps its case, unlike the audio format. The "auto" part sets the flag;
        // the same tag without it yields false below.
        const auto sub = YtdlpLocator::parse(QStringLiteral("ytdlp:subtitle:auto:pt-BR"));
        QCOMPARE(sub->subtitle, (SubtitleQualityIdentity{QStringLiteral("pt-BR"), true}));
        QCOMPARE(SubtitleQualityIdentity::tryParse(QStringLiteral("ytdlp:subtitle:")), std::nullopt);
        QCOMPARE(SubtitleQualityIdentity::tryParse(QStringLiteral("ytdlp:subtitle:pt-BR")),
                 (SubtitleQualityIdentity{QStringLiteral("pt-BR"), false}));
    }

    void galleryLocators_data()
    {
        QTest::addColumn<QString>("locator");
        QTest::addColumn<std::optional<QString>>("range");
        using R = std::optional<QString>;
        QTest::newRow("photo") << "gallerydl:tiktok:photo:3" << R(QStringLiteral("tiktok:photo:3"));
        // Here "all" with a count yields no range, whereas the browser form below yields the text
        // "all". Callers have to tell the two apart.
        QTest::newRow("all") << "gallerydl:all:12" << R();
        QTest::newRow("all videos") << "gallerydl:all_videos:3" << R();
        QTest::newRow("item") << "gallerydl:7" << R(QStringLiteral("7"));
        QTest::newRow("browser one") << "gallerydl:browser:1" << R(QStringLiteral("1"));
        QTest::newRow("browser all") << "gallerydl:browser:all:5" << R(QStringLiteral("all"));
        QTest::newRow("one piece") << "gallerydl" << R();
    }
    void galleryLocators()
    {
        QFETCH(QString, locator);
        QFETCH(std::optional<QString>, range);
        QCOMPARE(GalleryLocator::range(locator), range);
    }

    void browserCounts()
    {
        // The accepted counts run from 2 to 96, so 1 and 97 give nullopt.
        QCOMPARE(GalleryLocator::browserItemCount(QStringLiteral("gallerydl:browser:all:96")), 96);
        QCOMPARE(GalleryLocator::browserItemCount(QStringLiteral("gallerydl:browser:all:2")), 2);
        QCOMPARE(GalleryLocator::browserItemCount(QStringLiteral("gallerydl:browser:all:97")), std::nullopt);
        QCOMPARE(GalleryLocator::browserItemCount(QStringLiteral("gallerydl:browser:all:1")), std::nullopt);
        // A "$" in a regular expression can also match before a final newline, so this case needs
        // a match on the whole text.
        QCOMPARE(GalleryLocator::browserItemCount(QStringLiteral("gallerydl:browser:all:5\n")), std::nullopt);
    }

    void previewJson()
    {
        VideoPreview preview;
        preview.rawUrl = QStringLiteral("https://youtu.be/x");
        preview.platform = VideoPlatform::youtube;
        preview.urlType = UrlType::video;
        const Json json = preview.toJson();
        // The text is compared as a whole, so key order counts and unset members must appear as
        // null instead of being left out.
        QCOMPARE(QString::fromStdString(json.dump()),
                 QStringLiteral(R"({"rawUrl":"https://youtu.be/x","platform":"youtube","urlType":"video","itemId":null,)"
                                R"("title":null,"uploader":null,"thumbnailUrl":null,"startTimestampMicros":null,)"
                                R"("playlistId":null,"hasFetchedMetadata":false})"));
        // 90 seconds become 90,000,000 microseconds in JSON. The timestamp does not show up in
        // toString, even though it is set by then.
        preview.startTimestamp = std::chrono::seconds(90);
        QCOMPARE(preview.toJson()["startTimestampMicros"].get<qint64>(), 90000000);
        QCOMPARE(preview.toString(),
                 QStringLiteral("VideoPreview(youtube/UrlType.video, id=null, title=null, thumb=false, fetched=false)"));
    }

    void tiktokIdentity()
    {
        // The source path counts from zero and the position from one, so images[2] goes with 3.
        // Label and replay selector both use the 3.
        const TikTokVariantIdentity photo{TikTokMediaSelector::photo, QStringLiteral("images[2]"), 3};
        QCOMPARE(photo.displayLabel(), QStringLiteral("Photo 3"));
        QCOMPARE(photo.replaySelector(), QStringLiteral("tiktok:photo:3"));
        const TikTokVariantIdentity audio{TikTokMediaSelector::originalAudio, QStringLiteral("music_info.play"), {}};
        QCOMPARE(audio.displayLabel(), QStringLiteral("MP3 audio"));
        QCOMPARE(audio.replaySelector(), QStringLiteral("tiktok:audio"));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the generated .moc has to be included after it.
KORVEL_TEST_CLASS(VideoInfoTest);
#include "tst_video_info.moc"
