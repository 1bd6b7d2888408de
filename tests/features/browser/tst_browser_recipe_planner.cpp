/*
 * Tests how a browser download envelope becomes what yt-dlp needs: a quality key, a format
 * selector and sometimes another address for a retry, and an info JSON for streams that are
 * already resolved. Each case starts from a named base envelope, edits its JSON and parses the
 * result. The korvel-video and korvel-audio ids tie the parts together: the info JSON defines them
 * and the selectors refer to them.
 */
#include "features/browser/domain/browser_format_error.h"
#include "features/browser/domain/browser_recipe_planner.h"
#include "support/browser_envelope_json.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;

namespace {

// yt-dlp tries the parts between slashes from left to right, and a plus joins a video with an
// audio format. So the exact ids 137 and 140 come first, then 137 with the best audio, then
// choices capped at 1080 lines, and at last the best of whatever there is.
const char* const youtubeFallbacks =
    "137+140/137+bestaudio/bestvideo[height<=1080]+bestaudio/best[height<=1080]/bestvideo+bestaudio/best";

// Changes is a JSON array of edits: [pointer, value] sets a field, and [pointer] alone takes it
// out.
BrowserDownloadEnvelope plannedEnvelope(const QString& base, const QString& changes) {
    return BrowserDownloadEnvelope::fromJson(browserEnvelopeJson(base, changes));
}

// A run of edits without the outer brackets, so a caller can wrap it alone as [%1] or add more
// edits after it.
const char* const audioMode = "[\"/intent/selection/mode\", \"audio\"], [\"/intent/selection/videoOptionId\"], [\"/intent/selection/container\", \"m4a\"]";

} // namespace

class BrowserRecipePlannerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recipesBecomeYtDlpRuns_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("qualityKey");
        QTest::addColumn<QString>("retrySelector");
        QTest::addColumn<QString>("retryUrl");
        const auto row = [](const char* name, const char* base, const QString& changes, const QString& key,
                            const QString& retry, const char* retryUrl) {
            QTest::newRow(name) << QString::fromLatin1(base) << changes << key << retry << QString::fromLatin1(retryUrl);
        };
        const QString none = QStringLiteral("[]");
        const QString audio = QStringLiteral("[%1]").arg(QString::fromLatin1(audioMode));
        row("direct file", "direct", none, "ytdlp:raw:best", "best", "");
        row("direct file as audio", "direct", audio, "ytdlp:audio:m4a", "bestaudio/best", "");
        row("youtube page", "ytdlp", none, QStringLiteral("ytdlp:raw:") + youtubeFallbacks, youtubeFallbacks, "");
        // The key carries both selector and container. The retry selector ends in bestaudio/best,
        // so a second run still has a choice when 251 is gone.
        row("youtube page as audio", "ytdlp",
            QStringLiteral("[%1, [\"/recipe/videoFormatId\"], [\"/recipe/audioFormatIds\", [\"251\"]]]").arg(QString::fromLatin1(audioMode)),
            "ytdlp:rawaudio:251/bestaudio[acodec!=none]:m4a", "251/bestaudio[acodec!=none]/bestaudio/best", "");
        // The language filter goes on the named audio id and on the bestaudio fallback, so neither
        // part can bring another language. This site gets none of the YouTube fallbacks.
        row("instagram page with a language", "ytdlp",
            "[[\"/recipe/sourceUrl\", \"https://www.instagram.com/reel/x/\"], [\"/recipe/audioLanguage\", \"de\"]]",
            "ytdlp:raw:137+140[language=de]/137+bestaudio[acodec!=none][language=de]",
            "137+140[language=de]/137+bestaudio[acodec!=none][language=de]", "");
        // With an audio id given, the language is left out of a manifest's selector. With the id
        // removed, in the next row, the language picks the audio, and plain bestaudio follows in
        // case no track is marked de.
        row("dash manifest", "ytdlp",
            "[[\"/recipe/kind\", \"dash\"], [\"/recipe/sourceUrl\", \"https://cdn.example.org/m.mpd\"], [\"/recipe/audioLanguage\", \"de\"]]",
            "ytdlp:raw:137+140", "137+140", "");
        row("dash manifest with only a language", "ytdlp",
            "[[\"/recipe/kind\", \"dash\"], [\"/recipe/sourceUrl\", \"https://cdn.example.org/m.mpd\"], [\"/recipe/audioFormatIds\"], [\"/recipe/audioLanguage\", \"de\"]]",
            "ytdlp:raw:137+bestaudio[language=de]/137+bestaudio", "137+bestaudio[language=de]/137+bestaudio", "");
        // The korvel ids exist just in the info JSON, so a retry from the page drops them and uses
        // YouTube's own ids. The mobile shorts address in the next row is turned into the same
        // watch address.
        row("resolved youtube streams", "resolved", none,
            QStringLiteral("ytdlp:raw:korvel-video+korvel-audio/") + youtubeFallbacks, youtubeFallbacks,
            "https://www.youtube.com/watch?v=abcdefghijk");
        row("resolved short", "resolved", "[[\"/recipe/pageUrl\", \"https://m.youtube.com/shorts/abcdefghijk\"]]",
            QStringLiteral("ytdlp:raw:korvel-video+korvel-audio/") + youtubeFallbacks, youtubeFallbacks,
            "https://www.youtube.com/watch?v=abcdefghijk");
        // With the page address gone, the video id for the retry address is taken from the
        // referer.
        row("resolved live page named by the referer", "resolved",
            "[[\"/recipe/pageUrl\"], [\"/recipe/headers\", {\"referer\": \"https://www.youtube.com/live/abcdefghijk\"}]]",
            QStringLiteral("ytdlp:raw:korvel-video+korvel-audio"), QStringLiteral("korvel-video+korvel-audio"),
            "https://www.youtube.com/watch?v=abcdefghijk");
        // No audio stream is left, so the selector names the video alone, and a page of another
        // site gives no retry address.
        row("resolved stream of another site", "resolved",
            "[[\"/recipe/pageUrl\", \"https://video.example.org/watch/1\"], [\"/recipe/audioSourceUrls\"], [\"/recipe/audioMimeType\"], [\"/recipe/audioFormatIds\"]]",
            "ytdlp:raw:korvel-video", "korvel-video", "");
    }
    void recipesBecomeYtDlpRuns() {
        QFETCH(QString, base);
        QFETCH(QString, changes);
        QFETCH(QString, qualityKey);
        QFETCH(QString, retrySelector);
        QFETCH(QString, retryUrl);
        const BrowserDownloadEnvelope envelope = plannedEnvelope(base, changes);
        QCOMPARE(BrowserRecipePlanner::qualityKey(envelope), qualityKey);
        QCOMPARE(BrowserRecipePlanner::retryFormatSelector(envelope), retrySelector);
        QCOMPARE(BrowserRecipePlanner::retrySourceUrl(envelope).value_or(QString()), retryUrl);
    }

    // An adaptive recipe whose format ids are gone names no format: an
    // empty selector would let yt-dlp pick one the user never chose.
    void anAdaptiveRecipeWithoutFormatIdsIsRefused() {
        BrowserDownloadEnvelope envelope =
            plannedEnvelope("ytdlp", "[[\"/recipe/sourceUrl\", \"https://www.instagram.com/reel/x/\"]]");
        // Shows that the envelope can be planned before its ids are taken away, so the error below
        // comes from their absence.
        QCOMPARE(BrowserRecipePlanner::formatSelector(envelope), QStringLiteral("137+140"));
        envelope.recipe.videoFormatId.reset();
        envelope.recipe.audioFormatIds.clear();
        try {
            BrowserRecipePlanner::formatSelector(envelope);
            QFAIL("no error");
        } catch (const BrowserFormatError& error) {
            QCOMPARE(error.code(), QStringLiteral("browser_recipe_not_adaptive"));
        }
    }

    void resolvedStreamsBecomeAnInfoJson() {
        const BrowserDownloadEnvelope envelope = plannedEnvelope(QStringLiteral("resolved"), QStringLiteral("[]"));
        const Json info = Json::parse(BrowserRecipePlanner::resolvedInfoJson(envelope)->toStdString());
        QCOMPARE(info["id"].get<std::string>(), std::string("analysis_0123456789abcdef01234567"));
        QCOMPARE(info["title"].get<std::string>(), std::string("Clip"));
        QCOMPARE(info["extractor_key"].get<std::string>(), std::string("KorvelBrowser"));
        // In yt-dlp's terms none marks a track the stream lacks, while unknown leaves the codec
        // open; none for both would describe a format without sound or picture.
        const Json expected = Json::parse("[ {\"format_id\": \"korvel-video\", \"url\": \"https://media.example.net/videoplayback?itag=137\", \"ext\": \"mp4\", \"protocol\": \"https\", \"vcodec\": \"avc1.640028\", \"acodec\": \"none\"}, {\"format_id\": \"korvel-audio\", \"url\": \"https://media.example.net/videoplayback?itag=140\", \"ext\": \"m4a\", \"protocol\": \"https\", \"vcodec\": \"none\", \"acodec\": \"unknown\"}]");
        QCOMPARE(QString::fromStdString(info["formats"].dump()), QString::fromStdString(expected.dump()));

        // Audio mode with no separate audio address: the one stream is listed as korvel-audio. The
        // HLS MIME type selects m3u8_native, yt-dlp's own HLS downloader, and the missing title
        // gets a fixed replacement.
        const BrowserDownloadEnvelope hlsAudio = plannedEnvelope(
            QStringLiteral("resolved"),
            QStringLiteral("[%1, [\"/recipe/videoFormatId\"], [\"/recipe/audioSourceUrls\"], [\"/recipe/audioMimeType\"], [\"/recipe/videoCodec\"], [\"/recipe/title\"], [\"/recipe/mimeType\", \"application/vnd.apple.mpegurl\"]]")
                .arg(QString::fromLatin1(audioMode)));
        const Json audioInfo = Json::parse(BrowserRecipePlanner::resolvedInfoJson(hlsAudio)->toStdString());
        QCOMPARE(audioInfo["title"].get<std::string>(), std::string("Browser media"));
        QCOMPARE(audioInfo["formats"].size(), size_t(1));
        QCOMPARE(audioInfo["formats"][0]["format_id"].get<std::string>(), std::string("korvel-audio"));
        QCOMPARE(audioInfo["formats"][0]["protocol"].get<std::string>(), std::string("m3u8_native"));

        QCOMPARE(BrowserRecipePlanner::resolvedInfoJson(plannedEnvelope(QStringLiteral("ytdlp"), QStringLiteral("[]"))),
                 std::nullopt);
    }

    void knownItagsHaveHeights() {
        QCOMPARE(BrowserRecipePlanner::youtubeHeightForItag(QStringLiteral("160")), std::optional<int>(144));
        QCOMPARE(BrowserRecipePlanner::youtubeHeightForItag(QStringLiteral("22")), std::optional<int>(720));
        QCOMPARE(BrowserRecipePlanner::youtubeHeightForItag(QStringLiteral("571")), std::optional<int>(4320));
        // 140 is an audio format and has no height; hls-720 is not an itag, and the 720 in it must
        // not be read as a height.
        QCOMPARE(BrowserRecipePlanner::youtubeHeightForItag(QStringLiteral("140")), std::nullopt);
        QCOMPARE(BrowserRecipePlanner::youtubeHeightForItag(QStringLiteral("hls-720")), std::nullopt);
    }
};

KORVEL_TEST_CLASS(BrowserRecipePlannerTest);
#include "tst_browser_recipe_planner.moc"
