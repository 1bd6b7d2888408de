/*
 * Checks how the builder turns yt-dlp's format list into the ordered choices offered for a video.
 * The input is either a recorded JSON fixture or a few formats made by video() and audio(), and
 * the answer is read back as locators such as ytdlp:1080p or as labels. build() has three
 * outcomes: no value when there is nothing to offer, a failure when the format set is refused, and
 * a success otherwise. Each test makes its own builder and input, so the order of the tests does
 * not matter. The last test covers the JSON parser that feeds the builder.
 */
#include "extraction_fixtures.h"
#include "features/ytdlp/domain/ytdlp_exception.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/extraction/domain/extraction/ytdlp_video_info_builder.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using korvel::test::labelsOf;
using korvel::test::locatorsOf;

namespace {

const QString kYouTube = QStringLiteral("https://www.youtube.com/watch?v=abc123def45");
// An address outside YouTube, where the refusal tried in botWallFormatSet must not apply.
const QString kSite = QStringLiteral("https://media.example.com/watch/1");

// Makes a video-only format by default: "none" is yt-dlp's mark for a track that is absent, while
// an unset codec means unknown. Pass an audio codec for a muxed format. Size, frame rate and
// bitrate stay unset, so a test that depends on one sets it itself.
YtDlpFormat video(QString id, int width, int height, QString vcodec = QStringLiteral("avc1.640028"),
                  std::optional<QString> acodec = QStringLiteral("none"))
{
    YtDlpFormat format;
    format.formatId = std::move(id);
    format.ext = QStringLiteral("mp4");
    format.width = width;
    format.height = height;
    format.vcodec = std::move(vcodec);
    format.acodec = std::move(acodec);
    return format;
}

// The counterpart of video(): the video codec is "none" and there are no dimensions. tbr is the
// bitrate in kbps, which the tests use to tell streams of one codec apart.
YtDlpFormat audio(QString id, QString acodec, double tbr)
{
    YtDlpFormat format;
    format.formatId = std::move(id);
    format.ext = QStringLiteral("m4a");
    format.vcodec = QStringLiteral("none");
    format.acodec = std::move(acodec);
    format.tbr = tbr;
    return format;
}

// The second argument is the callback that recognises a manifest from page context. Left empty
// here, it leaves the address itself as the only sign of one.
YtDlpVideoInfoBuilder builder() { return YtDlpVideoInfoBuilder({}, {}); }

// For tests that expect a success. No value and a failure both come back as an empty VideoInfo and
// cannot be told apart, so tests about the outcome call build() themselves.
VideoInfo built(const QString& url, QList<YtDlpFormat> formats)
{
    YtDlpVideoInfo info;
    info.title = QStringLiteral("Clip");
    info.formats = std::move(formats);
    const auto result = builder().build(url, info);
    if (!result || !result->isSuccess())
        return {};
    return result->dataOrThrow();
}

} // namespace

class YtDlpVideoInfoBuilderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordedYouTubeAnswerGivesTheOrderedChoiceList()
    {
        const auto result = builder().build(kYouTube, test::loadFixtureInfo(QStringLiteral("youtube_watch.info.json")));
        QVERIFY(result && result->isSuccess());
        const VideoInfo info = result->dataOrThrow();
        // The order is part of what is checked, and the indexes below rely on it: 0 is the best
        // entry, 1 to 6 the tiers, 7 the chapter split, 8 to 16 the single video streams, 17 to 19
        // the audio streams, 20 to 24 the conversions and 25 to 28 the subtitles, automatic ones
        // last.
        const QStringList expected{
            "ytdlp:best:mp4", "ytdlp:1080p", "ytdlp:720p", "ytdlp:480p", "ytdlp:360p", "ytdlp:240p", "ytdlp:144p",
            "ytdlp:best:mp4:split_chapters", "ytdlp:raw:137", "ytdlp:raw:248", "ytdlp:raw:399", "ytdlp:raw:136",
            "ytdlp:raw:247", "ytdlp:raw:135", "ytdlp:raw:134", "ytdlp:raw:133", "ytdlp:raw:160", "ytdlp:raw:251",
            "ytdlp:raw:140", "ytdlp:raw:139", "ytdlp:audio:mp3", "ytdlp:audio:m4a", "ytdlp:audio:opus",
            "ytdlp:audio:wav", "ytdlp:audio:flac", "ytdlp:subtitle:en", "ytdlp:subtitle:en-x",
            "ytdlp:subtitle:auto:de", "ytdlp:subtitle:auto:fr"};
        QCOMPARE(locatorsOf(info.availableQualities), expected);
        const auto& q = info.availableQualities;
        QCOMPARE(q[0].qualityText, QStringLiteral("Best (1080p)"));
        QCOMPARE(q[0].size, QStringLiteral("23.8 MB"));
        QCOMPARE(q[0].acodec, std::nullopt);
        // Entries 8 to 10 are all 1080p, so the codec in the label is what tells them apart.
        QCOMPARE(q[8].qualityText, QStringLiteral("1080p Video Only (H.264)"));
        QVERIFY(q[8].isVideoOnly);
        QCOMPARE(q[9].qualityText, QStringLiteral("1080p Video Only (VP9)"));
        QCOMPARE(q[10].qualityText, QStringLiteral("1080p Video Only (AV1)"));
        QCOMPARE(q[17].qualityText, QStringLiteral("Audio Stream - Opus 130kbps"));
        QCOMPARE(q[18].qualityText, QStringLiteral("Audio Stream - AAC 130kbps"));
        QCOMPARE(q[19].qualityText, QStringLiteral("Audio Stream - AAC 49kbps"));
        QCOMPARE(q[20].qualityText, QStringLiteral("Audio only (MP3)"));
        QCOMPARE(q[26].qualityText, QStringLiteral("English extra (en-x)"));
        QCOMPARE(q[28].qualityText, QStringLiteral("fr (fr)"));
        // The size field is display text and not always a size: for an automatic subtitle it says
        // where the text came from.
        QCOMPARE(q[28].size, QStringLiteral("Auto-generated"));
        QCOMPARE(info.downloadMethod, QStringLiteral("ytdlp"));
        QCOMPARE(info.platform, std::optional<QString>(QStringLiteral("youtube")));
        QCOMPARE(info.title, QStringLiteral("Recorded watch page"));
        QCOMPARE(info.duration, std::optional<std::chrono::seconds>(213));
        QCOMPARE(info.chapters.size(), 2);
        QCOMPARE(info.availableAutoSubtitles.size(), 2);
        QCOMPARE(info.uploadDate->date(), QDate(2024, 1, 15));
    }

    // The rows start from one refused answer and change one trait each. They show that refusal
    // stops somewhere between 360p and 480p, and somewhere between five and seven formats; the
    // exact limits are not pinned here.
    void botWallFormatSet_data()
    {
        QTest::addColumn<QString>("fixtureOrShape");
        QTest::addColumn<bool>("refused");
        QTest::newRow("recorded 5 formats, one 360p video") << "fixture" << true;
        QTest::newRow("one 480p video") << "480" << false;
        QTest::newRow("seven formats") << "seven" << false;
    }
    void botWallFormatSet()
    {
        QFETCH(QString, fixtureOrShape);
        QFETCH(bool, refused);
        auto info = test::loadFixtureInfo(QStringLiteral("youtube_bot_wall.info.json"));
        // Replaces the last format instead of adding one, so the count stays at five and the
        // greater height lifts the refusal. This relies on the fixture keeping its only video
        // last.
        if (fixtureOrShape == "480")
            info.formats.last() = video("135", 854, 480, "avc1", QStringLiteral("mp4a.40.2"));
        // Five formats and two more make seven. The 360p video is still there, so the count alone
        // lifts the refusal.
        if (fixtureOrShape == "seven")
            info.formats << audio("600", "opus", 30) << audio("601", "opus", 50);
        const auto result = builder().build(kYouTube, info);
        QVERIFY(result.has_value());
        QCOMPARE(result->isFailure(), refused);
        if (refused) {
            // dataOrThrow() throws the stored failure with its own type, which is the way to read
            // the reason. The comparison above has already made sure that there is a failure.
            try {
                result->dataOrThrow();
            } catch (const YtDlpException& e) {
                QCOMPARE(toString(e.type()), QStringLiteral("formatNotAvailable"));
            }
        }
        // Other sites never get the test.
        QVERIFY(builder().build(kSite, info)->isSuccess());
    }

    void tiersMergeNearDimensionsAndPreferAKnownSize()
    {
        // Encoders often pad 1080 lines to 1088, the next multiple of 16, so both heights must
        // land in one 1080p tier and not give two entries.
        auto tall = video("a", 1920, 1088);
        auto exact = video("b", 1920, 1080);
        auto info = built(kSite, {exact, tall});
        QCOMPARE(test::countWhere(info.availableQualities, [](const Quality& q) { return q.encryptedUrl == "ytdlp:1080p"; }), 1);
        QCOMPARE(info.availableQualities[1].filesizeBytes, std::nullopt);
        QCOMPARE(info.availableQualities[0].qualityText, QStringLiteral("Best (1080p)"));
        // The first answer had no size to show. With 1000 bytes known for one of the two merged
        // formats, the tier at index 1 must take that one, although the other is taller.
        exact.fileSize = 1000;
        info = built(kSite, {exact, tall});
        QCOMPARE(info.availableQualities[1].filesizeBytes, std::optional<qint64>(1000));
    }

    void wideFourKAndFrameRateLabels()
    {
        // Only 1600 lines high, yet the width of 3840 puts it in the 2160p tier, labelled 4K.
        // Going by height alone would place it lower.
        auto wide = video("w", 3840, 1600);
        auto smooth = video("s", 1920, 1080);
        // 59.94 is rounded to 60 for the label, while the plain 30 below adds nothing to "720p".
        smooth.fps = 59.94;
        auto plain = video("p", 1280, 720);
        plain.fps = 30;
        const auto info = built(kSite, {wide, smooth, plain});
        const QStringList labels = labelsOf(info.availableQualities).mid(0, 4);
        QCOMPARE(labels, (QStringList{"Best (4K)", "4K", "1080p 60fps", "720p"}));
        QCOMPARE(info.availableQualities[1].encryptedUrl, QStringLiteral("ytdlp:2160p"));
    }

    void formatsWithoutHeightsGetUntieredEntries()
    {
        // No height and no codecs, so there is no tier to sort into. The entries are expected by
        // falling bitrate, 900, 400, 100 and 50, although sd is passed in before hd.
        YtDlpFormat hd;
        hd.formatId = QStringLiteral("hd");
        hd.ext = QStringLiteral("mp4");
        hd.tbr = 900;
        YtDlpFormat sd = hd;
        sd.formatId = QStringLiteral("SD");
        sd.tbr = 400;
        YtDlpFormat anonymous = hd;
        // With neither an id nor a note to name it, the entry is labelled "Source".
        anonymous.formatId = QString();
        anonymous.tbr = 100;
        YtDlpFormat noted = hd;
        noted.formatId = QStringLiteral("x1");
        // The note wins over the id "x1" for the label, and its outer spaces are trimmed.
        noted.formatNote = QStringLiteral(" Radio ");
        noted.tbr = 50;
        const auto info = built(kSite, {sd, hd, anonymous, noted});
        QCOMPARE(labelsOf(info.availableQualities).mid(0, 5),
                 (QStringList{"Best Available", "HD", "SD", "Source", "Radio"}));
        QCOMPARE(info.availableQualities[1].encryptedUrl, QStringLiteral("ytdlp:raw:hd"));
        // A best entry plus the muxed ones is more than one entry: conversions follow.
        QVERIFY(locatorsOf(info.availableQualities).contains("ytdlp:audio:flac"));
    }

    void audioOnlyGetsConversions()
    {
        // Both bitrates round to 130 kbps, so two Opus entries would read the same. One is kept,
        // a2 with the higher 130.4. Without any video there is no best entry, but the conversions
        // are still offered.
        const auto info = built(kSite, {audio("a1", "opus", 129.6), audio("a2", "opus", 130.4)});
        QCOMPARE(locatorsOf(info.availableQualities),
                 (QStringList{"ytdlp:raw:a2", "ytdlp:audio:mp3", "ytdlp:audio:m4a", "ytdlp:audio:opus",
                              "ytdlp:audio:wav", "ytdlp:audio:flac"}));
    }

    void hlsManifestKeepsOnlyTheBestVideoEntry()
    {
        const auto info = built(QStringLiteral("https://cdn.example.com/live/master.m3u8"),
                                {video("v1", 1280, 720), video("v2", 1920, 1080), audio("a", "mp4a.40.2", 128)});
        const QStringList locators = locatorsOf(info.availableQualities);
        QCOMPARE(locators.first(), QStringLiteral("ytdlp:best:mp4"));
        // The 720p and 1080p tiers and the raw video streams are gone, leaving the best entry as
        // the one video choice. The trimming does not touch audio, so the raw audio stream
        // remains.
        QCOMPARE(test::countWhere(info.availableQualities, [](const Quality& q) { return q.mediaType == MediaType::video; }), 1);
        QVERIFY(locators.contains("ytdlp:raw:a"));

        // Manifests known only from page context are trimmed too; a best entry is added when none is left.
        YtDlpVideoInfoBuilder withContext({}, [](const QString& url) { return url.endsWith("/stream"); });
        YtDlpVideoInfo hls;
        hls.formats = {audio("a", "mp4a.40.2", 128)};
        // This address has no .m3u8 ending, so only the callback can mark it as a manifest.
        const auto trimmed = withContext.build(QStringLiteral("https://cdn.example.com/stream"), hls);
        QCOMPARE(locatorsOf(trimmed->dataOrThrow().availableQualities).first(), QStringLiteral("ytdlp:best:mp4"));
    }

    void emptyAndSubtitleOnlyAnswers()
    {
        YtDlpVideoInfo info;
        // An answer without formats or subtitles gives no value, which is distinct from a failure.
        QVERIFY(!builder().build(kSite, info).has_value());
        // Two subtitles share the code "en". The first one is kept even though only the second has
        // a name, and the code then fills in for the missing name: "en (en)".
        info.subtitles = {{QStringLiteral("en"), std::nullopt}, {QStringLiteral("en"), QStringLiteral("Second")}};
        const auto result = builder().build(kSite, info);
        QVERIFY(result && result->isSuccess());
        QCOMPARE(labelsOf(result->dataOrThrow().availableQualities), QStringList{"en (en)"});
    }

    void codecNames_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("name");
        QTest::newRow("avc") << "avc1.64001F" << "H.264";
        // This name contains a dot itself, so it has to be recognised before anything is cut off
        // at a dot, or "H" would remain.
        QTest::newRow("h.264") << "H.264" << "H.264";
        QTest::newRow("vp09") << "vp09.00.51.08" << "VP9";
        QTest::newRow("av01") << "av01.0.12M.08" << "AV1";
        QTest::newRow("hev1") << "hev1.1.6.L93" << "H.265";
        QTest::newRow("opus") << "opus" << "Opus";
        QTest::newRow("mp4a") << "mp4a.40.2" << "AAC";
        QTest::newRow("vorbis") << "vorbis" << "Vorbis";
        // An unknown codec is cut at its first dot and put in capitals: "ec-3.x" becomes "EC-3".
        QTest::newRow("other") << "ec-3.x" << "EC-3";
    }
    void codecNames()
    {
        QFETCH(QString, codec);
        QFETCH(QString, name);
        QCOMPARE(YtDlpVideoInfoBuilder::formatCodecName(codec), name);
        QCOMPARE(YtDlpVideoInfoBuilder::formatCodecName(std::nullopt), QStringLiteral("Unknown"));
    }

    void hostileInfoJsonReadsAsDefaults()
    {
        // Each field has a wrong type or an impossible value. The height of 1e300 fits no integer,
        // the duration is 2^64 - 1 and exceeds a signed 64-bit number, and the date has month and
        // day 99. Such a field must read as unset or empty without spoiling the rest.
        const Json hostile = Json::parse(R"({"title": 5, "formats": [1, {"format_id": 7, "height": 1e300,
            "width": -4, "filesize": "big", "vcodec": "avc1", "acodec": "none", "fps": "x"}, null],
            "subtitles": [], "chapters": {"a": 1}, "duration": 18446744073709551615, "upload_date": "2024-99-99"})");
        const auto info = parseYtDlpInfoJson(hostile);
        QCOMPARE(info.title, QString());
        // The 1 and the null are not objects and are dropped; the object between them stays, even
        // with its bad fields.
        QCOMPARE(info.formats.size(), 1);
        QCOMPARE(info.formats[0].height, std::nullopt);
        QCOMPARE(info.formats[0].formatId, QString());
        QCOMPARE(info.duration, std::nullopt);
        QCOMPARE(info.uploadDate, std::nullopt);
        // Leniency ends at the root: a document that is not an object throws instead of reading as
        // an empty answer.
        QVERIFY_THROWS_EXCEPTION(DomainError, parseYtDlpInfoJson(Json::array()));

        // Refused before the parser recurses: two megabytes of brackets would end the process.
        std::string deep(1 << 20, '[');
        // As many closing brackets as opening ones, 1,048,576 of each, so the text is well formed
        // and only its depth can be the reason for refusing it. The refusal comes back as a
        // discarded value, not as an exception.
        deep += std::string(1 << 20, ']');
        QVERIFY(parseJsonLenient(QByteArray::fromStdString(deep)).is_discarded());
    }
};

KORVEL_TEST_CLASS(YtDlpVideoInfoBuilderTest);
#include "tst_ytdlp_video_info_builder.moc"
