/*
 * Runs browser download envelopes through BrowserDownloadIntentMaterializer, as plans and as
 * started downloads. The plan cases call the static planFor and compare refusal codes, titles and
 * labels, with no fakes involved. The others go through Materializing, which wires the
 * materializer to recording fakes: a case sets the preset and the listed subtitles, calls
 * materialize, then reads the starter, the referers and the extraction. The preset has to be set
 * before materialize, because the settings are built from it in that call.
 */
#include "companion_download_fakes.h"
#include "features/browser/domain/browser_download_envelope.h"
#include "features/download_submission/data/browser_download_intent_materializer.h"
#include "support/browser_envelope_json.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// A change list is a JSON array of items, each a JSON pointer with its new value. An item with the
// pointer alone, such as the one for /recipe/title further down, takes the member out.
const QString requiredDirect = uR"([["/intent/recipeCompatibility/requiredDownloaderCapabilities", ["direct-download-v1", "stream-copy-v1"]]])"_s;

BrowserDownloadEnvelope envelopeOf(const QString& base, const QString& changes) {
    return BrowserDownloadEnvelope::fromJson(browserEnvelopeJson(base, changes));
}

// A direct recipe carrying what it must, with `changes` after.
BrowserDownloadEnvelope directEnvelope(const QString& changes = u"[]"_s) {
    // The required capabilities go in first, so that a case can still replace them: the dash rows
    // below put dash-download-v1 where direct-download-v1 was.
    Json json = browserEnvelopeJson(u"direct"_s, requiredDirect);
    return BrowserDownloadEnvelope::fromJson(withChanges(json, changes));
}

struct Materializing {
    std::shared_ptr<FolderSubmitter> submitter = std::make_shared<FolderSubmitter>();
    std::shared_ptr<RecordingStarter> starter = std::make_shared<RecordingStarter>();
    std::shared_ptr<SubtitleExtraction> extraction = std::make_shared<SubtitleExtraction>();
    std::shared_ptr<DownloadRefererHolder> referers = std::make_shared<DownloadRefererHolder>();
    FormatPresetExtended preset;
    // Members are initialised in the order they are declared, so submitter has to stay above this
    // line. The folder is named here, not created.
    QString cookieFolder = submitter->home.path() + u"/cookies"_s;

    std::shared_ptr<BrowserDownloadIntentMaterializer> materializer() {
        BrowserDownloadIntentMaterializer::Deps deps{submitter, starter, extraction, referers,
                                                     settingsWithPreset(preset), cookieFolder};
        return std::make_shared<BrowserDownloadIntentMaterializer>(std::move(deps),
                                                                   DownloadPathSuggestionService(Brand::korvel));
    }
    // The failure's message, or "" once a start was asked.
    QString materialize(const BrowserDownloadEnvelope& envelope, BrowserSessionCredentials credentials = {}) {
        // The materializer is a temporary that lives to the end of this full expression, and so
        // outlasts the task that waitTask waits for.
        const Result<std::monostate> made = waitTask(materializer()->materialize(envelope, std::move(credentials)));
        if (made.isSuccess())
            return {};
        // The failure is held as an exception pointer, so it has to be thrown again to read its
        // message. An exception of another type is not caught here and reaches the test.
        try {
            std::rethrow_exception(made.exceptionOrNull());
        } catch (const AppException& error) {
            return error.message();
        }
    }
    void prefersSubtitle(const QString& language, SubtitleTrackFallback fallback) {
        preset.subtitlesEnabled = true;
        preset.subtitleLanguagePolicy = LanguagePreferencePolicy::preferredIfAvailable;
        preset.preferredSubtitleLanguage = language;
        preset.subtitleTrackFallback = fallback;
    }
    // Hidden files count too. A folder that was never created also lists as empty, so this says
    // something about cleaning up only together with cookieFileWasThere.
    bool cookieFolderEmpty() const {
        return QDir(cookieFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty();
    }
};

// The code an envelope's plan is refused with, or "" once planned.
QString planRefusal(const BrowserDownloadEnvelope& envelope) {
    try {
        BrowserDownloadIntentMaterializer::planFor(envelope);
        return {};
    } catch (const BrowserPlanUnsupported& error) {
        return error.code();
    }
}

} // namespace

class BrowserDownloadIntentMaterializerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void planRefusals_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("code");
        const QString required = u"/intent/recipeCompatibility/requiredDownloaderCapabilities"_s;
        const auto row = [&](const char* name, const char* base, const QString& changes, const char* code) {
            QTest::newRow(name) << QString::fromLatin1(base) << changes << QString::fromLatin1(code);
        };
        row("direct with its capabilities", "direct", requiredDirect, "");
        // The list also lacks direct-download-v1, which would make it incomplete like the two rows
        // below. The unknown warp-v9 is reported instead, by name, while the known hls-download-v1
        // is not.
        row("one capability of no kind", "direct",
            uR"([["%1", ["stream-copy-v1", "hls-download-v1", "warp-v9"]]])"_s.arg(required), "runtime_incompatible:warp-v9");
        row("without stream copy", "direct", uR"([["%1", ["direct-download-v1"]]])"_s.arg(required),
            "recipe_capabilities_incomplete");
        row("another kind's capability", "direct", uR"([["%1", ["hls-download-v1", "stream-copy-v1"]]])"_s.arg(required),
            "recipe_capabilities_incomplete");
        // Only the mode and the video option change, so the container of the base stays and does
        // not fit audio. The audio row of titlesAndLabels sets m4a and gets its plan.
        row("audio in mp4", "direct",
            uR"([["%1", ["direct-download-v1", "stream-copy-v1"]], ["/intent/selection/mode", "audio"],
                 ["/intent/selection/videoOptionId", null]])"_s.arg(required),
            "container_mode_mismatch");
        // A fast trim capability does not cover an exact trim. The next row asks for the same 1000
        // to 2000 ms with exact-trim-v1 and is planned.
        row("an exact trim declared fast", "direct",
            uR"([["%1", ["direct-download-v1", "stream-copy-v1", "fast-trim-v1"]],
                 ["/intent/selection/trim", {"startMs": 1000, "endMs": 2000, "accuracy": "exact"}]])"_s.arg(required),
            "trim_capability_missing");
        row("an exact trim declared", "direct",
            uR"([["%1", ["direct-download-v1", "stream-copy-v1", "exact-trim-v1"]],
                 ["/intent/selection/trim", {"startMs": 1000, "endMs": 2000, "accuracy": "exact"}]])"_s.arg(required),
            "");
    }
    void planRefusals() {
        QFETCH(QString, base);
        QFETCH(QString, changes);
        QFETCH(QString, code);
        QCOMPARE(planRefusal(envelopeOf(base, changes)), code);
    }

    void titlesAndLabels_data() {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::newRow("the recipe's") << u"[]"_s << u"Clip"_s << u"Best available"_s;
        // Without a title the name comes from the source URL; this one ends in a slash and has no
        // file name to give, hence the fixed browser_media.
        QTest::newRow("a folder URL") << uR"([["/recipe/title"], ["/recipe/sourceUrl", "https://cdn.example.org/v/"]])"_s
                                      << u"browser_media"_s << u"Best available"_s;
        // Just the last suffix is cut: a.b.mp4 becomes a.b, not a.
        QTest::newRow("two dots") << uR"([["/recipe/title"], ["/recipe/sourceUrl", "https://cdn.example.org/a.b.mp4"]])"_s
                                  << u"a.b"_s << u"Best available"_s;
        // The title is there, but nothing usable is left of the dots, and the fallback is
        // download, not browser_media.
        QTest::newRow("only dots") << uR"([["/recipe/title", "..."]])"_s << u"download"_s << u"Best available"_s;
        // Not valid JSON by itself: it ends after a comma with the outer array open, and each row
        // adds its videoFormatId item and the closing bracket.
        const QString ytdlp = uR"([["/recipe/kind", "dash"], ["/recipe/audioFormatIds", ["140"]],
            ["/intent/recipeCompatibility/requiredDownloaderCapabilities", ["dash-download-v1", "stream-copy-v1"]],
            ["/intent/recipeCompatibility/recipeSchema", 2], )"_s;
        QTest::newRow("itag 137") << ytdlp + uR"(["/recipe/videoFormatId", "137"]])"_s << u"Clip"_s << u"1080p"_s;
        QTest::newRow("itag unknown") << ytdlp + uR"(["/recipe/videoFormatId", "9999"]])"_s << u"Clip"_s
                                      << u"Best available"_s;
        QTest::newRow("the recipe's label") << uR"([["/recipe/qualityLabel", " HD "]])"_s << u"Clip"_s << u"HD"_s;
        QTest::newRow("audio") << uR"([["/intent/selection/mode", "audio"], ["/intent/selection/videoOptionId", null],
                                      ["/intent/selection/container", "m4a"]])"_s
                               << u"Clip"_s << u"Audio"_s;
    }
    void titlesAndLabels() {
        QFETCH(QString, changes);
        QFETCH(QString, title);
        QFETCH(QString, label);
        const BrowserDownloadMaterializationPlan plan = BrowserDownloadIntentMaterializer::planFor(directEnvelope(changes));
        QCOMPARE(plan.title, title);
        QCOMPARE(plan.qualityLabel, label);
    }

    // A resolved YouTube recipe's row is the watch page, fetched from the
    // browser's streams.
    void aResolvedYoutubeRecipeIsItsWatchPage() {
        const BrowserDownloadEnvelope envelope = envelopeOf(
            u"resolved"_s,
            uR"([["/intent/recipeCompatibility/requiredDownloaderCapabilities", ["resolved-media-v1", "stream-copy-v1"]]])"_s);
        const BrowserDownloadMaterializationPlan plan = BrowserDownloadIntentMaterializer::planFor(envelope);
        QCOMPARE(plan.sourceUrl, u"https://www.youtube.com/watch?v=abcdefghijk"_s);
        // The watch page is what the row is known by, while the browser's stream host is found in
        // resolvedInfoJson. The optional is tested first, so contains is not reached without a
        // value.
        QVERIFY(plan.resolvedInfoJson && plan.resolvedInfoJson->contains(u"media.example.net"_s));
        QVERIFY(plan.retryFormatSelector);
    }

    // One yt-dlp row of the recipe's source, saved under the download
    // folder, its page's referer and headers kept for the engine.
    void aDirectRecipeStartsOneYtDlpRow() {
        Materializing m;
        QCOMPARE(m.materialize(directEnvelope(), {u"# Netscape HTTP Cookie File\n"_s, {}, {}}), QString());
        QCOMPARE(m.starter->started.size(), 1);
        const StartDownloadRequest& request = m.starter->started.first();
        QCOMPARE(request.videoInfo.url, u"https://cdn.example.org/v/clip.mp4"_s);
        QCOMPARE(request.videoInfo.downloadMethod, u"ytdlp"_s);
        // encryptedUrl carries a yt-dlp marker with the format here, not an address; the address
        // is in videoInfo.url.
        QCOMPARE(request.quality.encryptedUrl, u"ytdlp:raw:best"_s);
        QVERIFY(!request.quality.isAudioOnly);
        QCOMPARE(request.browserIntentId, std::optional(u"intent_0123456789abcdef01234567"_s));
        QCOMPARE(request.cookiesNetscapeContent, std::optional(u"# Netscape HTTP Cookie File\n"_s));
        QVERIFY(request.savePath.startsWith(m.submitter->baseFolder()));
        // savePath is a folder, not a file, and it must exist by now: the fake starter creates
        // nothing, and the temporary home starts out empty.
        QVERIFY(QFileInfo(request.savePath).isDir());
        QVERIFY(request.downloadOptions.forceRemux);
        QVERIFY(!request.startQueued && !request.forceKeyframesAtCuts);
        // The referer is looked up by the media URL, so it has to be stored under exactly the URL
        // the request carries.
        QCOMPARE(m.referers->lookup(request.videoInfo.url), std::optional(u"https://blog.example.org/post"_s));
        QVERIFY(m.extraction->asked.isEmpty());
    }

    // The vault marker is no folder; a preset's own folder is the base.
    void thePresetsFolderIsTheBase_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("own");
        QTest::newRow("vault") << QString() << false;
        QTest::newRow("own folder") << u"/presets"_s << true;
    }
    void thePresetsFolderIsTheBase() {
        QFETCH(QString, location);
        QFETCH(bool, own);
        Materializing m;
        if (own)
            m.preset.saveLocation = m.submitter->home.path() + location;
        else
            m.preset.saveToVault = true;
        QCOMPARE(m.materialize(directEnvelope()), QString());
        const QString base = own ? m.submitter->home.path() + location : m.submitter->baseFolder();
        // The slash makes the check strict: the path must lie below the base, and a sibling such
        // as /presets2 would not pass for /presets.
        QVERIFY2(m.starter->started.first().savePath.startsWith(base + u'/'), qPrintable(m.starter->started.first().savePath));
    }

    // A preferred subtitle language is settled by the page's own list, read
    // only when the page is the file itself, with the browser's cookies in
    // a file that is gone once the list is read.
    void thePreferredSubtitleNeedsThePagesInventory_data() {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("cookies");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("extractions");
        // Takes the page URL out of the recipe, which leaves the file's own URL as the page, the
        // one case in which the subtitle list is read.
        const QString samePage = uR"([["/recipe/pageUrl"]])"_s;
        const QString jar = u"# Netscape HTTP Cookie File\ncdn.example.org\tFALSE\t/\tTRUE\t0\ts\t1\n"_s;
        QTest::newRow("another page") << u"[]"_s << QString() << QStringList{u"de"_s}
                                      << u"preferred_subtitle_inventory_unavailable"_s << 0;
        QTest::newRow("listed") << samePage << jar << QStringList{u"de"_s} << QString() << 1;
        // The list was read, hence 1 extraction, but it has fr and not de, and the block fallback
        // refuses the download instead of going on without subtitles.
        QTest::newRow("not listed") << samePage << jar << QStringList{u"fr"_s} << u"preferred_subtitle_unavailable"_s << 1;
        // The jar is turned down before the extraction is asked, so the count stays 0 although de
        // would have been listed.
        QTest::newRow("a jar without its line feed") << samePage << u"# Netscape HTTP Cookie File"_s << QStringList{u"de"_s}
                                                     << u"preferred_subtitle_inventory_unavailable"_s << 0;
        QTest::newRow("a jar too long") << samePage << jar + QString(131'072, u'x') << QStringList{u"de"_s}
                                        << u"preferred_subtitle_inventory_unavailable"_s << 0;
    }
    void thePreferredSubtitleNeedsThePagesInventory() {
        QFETCH(QString, changes);
        QFETCH(QString, cookies);
        QFETCH(QStringList, listed);
        QFETCH(QString, outcome);
        QFETCH(int, extractions);
        Materializing m;
        m.prefersSubtitle(u"de"_s, SubtitleTrackFallback::block);
        m.extraction->subtitles = listed;
        BrowserSessionCredentials credentials;
        // An empty column leaves the cookies unset, which is a different input from a jar with no
        // text.
        if (!cookies.isEmpty())
            credentials.cookies = cookies;
        QCOMPARE(m.materialize(directEnvelope(changes), credentials), outcome);
        QCOMPARE(m.extraction->asked.size(), extractions);
        // A refusal has to come before the start: with an outcome to report, the starter must not
        // have been asked.
        QCOMPARE(m.starter->started.size(), outcome.isEmpty() ? 1 : 0);
        if (extractions) {
            // Noted by the fake while extract ran. Together with the empty folder below it shows
            // that the file was written for the run and removed after it.
            QVERIFY(m.extraction->cookieFileWasThere);
            QVERIFY(m.extraction->asked.first().stopOnLoginRequired);
            QVERIFY(m.cookieFolderEmpty());
        }
        if (outcome.isEmpty())
            QCOMPARE(m.starter->started.first().subtitlesLanguages, QStringList{u"de"_s});
    }
};

KORVEL_TEST_CLASS(BrowserDownloadIntentMaterializerTest);
#include "tst_browser_download_intent_materializer.moc"
