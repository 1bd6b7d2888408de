/*
 * Checks the JSON form of a retry plan, which must stay readable for plans stored earlier. Reading
 * refuses a text as a whole when its version, its kind or the type of a known key does not fit,
 * while absent and null keys mostly take defaults. Writing puts out a fixed list of keys in a
 * fixed order, with the download options lying flat among them instead of in an object of their
 * own. Cookies, resolved media info and the source override live only at run time: they are left
 * out of the text and change through copies of the plan. One test also covers repeated reads,
 * which may be answered from earlier results.
 */
#include "core/utils/json.h"
#include "features/download_model/domain/entities/retry_download_plan.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {

// Gives an empty optional when the text is refused. Tests that dereference the result directly
// therefore count on the text being accepted.
std::optional<RetryDownloadPlan> read(const char* text) {
    return RetryDownloadPlan::tryFromJsonString(QString::fromUtf8(text));
}

// Every persisted field away from its default, and every run-time field set.
RetryDownloadPlan fullPlan() {
    // A field left at its default would survive a round trip even if its key were lost, so a new
    // persisted field needs another value here to be covered.
    RetryDownloadPlan p;
    p.format = QStringLiteral("bv*+ba");
    p.sortOptions = QStringLiteral("res,ext:mp4:m4a");
    p.videoFormat = QStringLiteral("mp4");
    p.audioFormat = QStringLiteral("mp3");
    p.audioBitrateKbps = 192;
    p.mergeFormatPriority = QStringLiteral("mp4/mkv/webm");
    p.remuxVideo = QStringLiteral("mkv");
    p.recodeVideo = QStringLiteral("webm");
    p.extractAudio = true;
    p.enforceUniversalPlaybackProfile = true;
    p.playbackTarget = PlaybackPlatformTarget::ios;
    p.outputVideoCodec = QStringLiteral("h264");
    p.outputAudioCodec = QStringLiteral("aac");
    p.maxVideoHeight = 1080;
    p.targetVideoHeight = 720;
    p.forceKeyframesAtCuts = true;
    p.skipDownload = true;
    p.youtubeAvailability = QStringLiteral("needs_auth");
    p.subtitlesEnabled = true;
    p.subtitlesLanguages = {QStringLiteral("de"), QStringLiteral("fr")};
    p.subtitlesFormat = QStringLiteral("vtt");
    p.embedSubtitles = p.includeAutoSubs = p.autoSubsOnly = p.requireSubtitles = true;
    // Assigns the whole record, so it has to come before the single fetch fields set further down;
    // placed after them, it would put the proxy, the dates and the limits back to their defaults.
    p.downloadOptions = {.writeThumbnail = true, .embedThumbnail = true, .embedMetadata = true,
                         .embedChapters = true, .forceRemux = true};
    p.sponsorBlockEnabled = true;
    p.sponsorBlockAction = QStringLiteral("mark");
    p.sponsorBlockCategories = {QStringLiteral("intro"), QStringLiteral("outro")};
    p.splitChapters = p.liveFromStart = p.isLiveStream = true;
    p.filenameTemplate = QStringLiteral("%(id)s.%(ext)s");
    p.requireProcessTreeContainment = true;
    // False because this switch is on by default, unlike the other flags set here.
    p.tiktokRemoveWatermark = false;
    p.downloadOptions.proxyUrl = QStringLiteral("http://127.0.0.1:8080");
    p.downloadOptions.geoBypass = true;
    p.downloadOptions.geoBypassCountry = QStringLiteral("DE");
    p.downloadOptions.archiveEnabled = true;
    p.downloadOptions.archiveFile = QStringLiteral("/tmp/archive.txt");
    p.downloadOptions.dateAfter = QStringLiteral("20240101");
    p.downloadOptions.dateBefore = QStringLiteral("20250101");
    p.downloadOptions.minDuration = 10;
    p.downloadOptions.maxDuration = 3600;
    p.downloadOptions.socketTimeout = 60;
    p.downloadOptions.maxRetries = 9;
    p.downloadOptions.httpChunkSizeMb = 20;
    p.downloadOptions.numSegments = 4;
    p.downloadOptions.speedLimitBytes = 1'000'000;
    p.customPostprocessorArgs = QStringLiteral("-threads 2");
    // The bounds are milliseconds. The 120'250 does not fall on a full second, so a form that
    // stored seconds as integers would lose the last 250.
    p.selectedChapterRanges =
        std::vector<ChapterRange>{{std::chrono::milliseconds(0), std::chrono::milliseconds(1500)},
                                  {std::chrono::milliseconds(90'000), std::chrono::milliseconds(120'250)}};
    // From here on the fields are the run-time ones. They are filled so that the writing test can
    // prove they stay out of the text.
    p.cookiesFile = QStringLiteral("/secret/cookies.txt");
    p.cookiesNetscapeContent = QStringLiteral("# Netscape");
    p.cookiesFromBrowser = QStringLiteral("firefox");
    p.resolvedMediaInfoJson = QStringLiteral("{}");
    p.sourceUrlOverride = QStringLiteral("https://example.invalid/watch");
    return p;
}

} // namespace

class RetryDownloadPlanTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusesWhatIsNotAVersionOnePlan_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("null") << QStringLiteral("null");
        QTest::newRow("array") << QStringLiteral("[]");
        QTest::newRow("no version") << QStringLiteral("{}");
        // The version must be the number 1: a higher one is refused, and so is the text "1" in the
        // next row.
        QTest::newRow("newer version") << QStringLiteral(R"({"version": 2})");
        QTest::newRow("version as text") << QStringLiteral(R"({"version": "1"})");
        QTest::newRow("not json") << QStringLiteral("{version");
        // A null kind is refused, although a null format in an otherwise valid plan simply reads
        // as absent.
        QTest::newRow("kind null") << QStringLiteral(R"({"version": 1, "kind": null})");
        // Carries version 1 as well, so the version alone does not mark a text as this sort of
        // plan.
        QTest::newRow("gallery plan")
            << QStringLiteral(R"({"kind": "gallerydl", "version": 1, "items": []})");
        QTest::newRow("number for text") << QStringLiteral(R"({"version": 1, "format": 5})");
        // One value of the wrong type costs the whole plan; 128.5 is neither rounded nor replaced
        // by the default.
        QTest::newRow("real for integer") << QStringLiteral(R"({"version": 1, "audioBitrateKbps": 128.5})");
        QTest::newRow("text for flag") << QStringLiteral(R"({"version": 1, "extractAudio": "yes"})");
        QTest::newRow("text for option") << QStringLiteral(R"({"version": 1, "forceRemux": "yes"})");
        QTest::newRow("number for proxy") << QStringLiteral(R"({"version": 1, "proxyUrl": 8080})");
        QTest::newRow("text for count") << QStringLiteral(R"({"version": 1, "socketTimeout": "30"})");
        QTest::newRow("real for duration") << QStringLiteral(R"({"version": 1, "minDuration": 1.5})");
        QTest::newRow("number for fetch flag") << QStringLiteral(R"({"version": 1, "geoBypass": 1})");
        // An unknown platform name is refused too, not read as no target.
        QTest::newRow("unknown target") << QStringLiteral(R"({"version": 1, "playbackTarget": "linux"})");
        QTest::newRow("object for list")
            << QStringLiteral(R"({"version": 1, "subtitlesLanguages": {"a": 1}})");
        // A pair with a bound that is not a number refuses the plan, whereas an entry that is no
        // pair is merely skipped, as chapterRangesKeepOnlyPairs shows.
        QTest::newRow("text in range")
            << QStringLiteral(R"({"version": 1, "selectedChapterRanges": [[0, "a"]]})");
    }
    void refusesWhatIsNotAVersionOnePlan() {
        QFETCH(QString, text);
        QVERIFY(!RetryDownloadPlan::tryFromJsonString(text));
    }

    void absentKeysTakeTheDefaults() {
        // The null format counts as absent and the unknown key is ignored; neither makes the plan
        // unreadable.
        const auto plan = read(R"({"version": 1, "format": null, "unknownKey": 7})");
        QVERIFY(plan);
        // This comparison would still hold if a default changed on both sides, so the lines below
        // pin the default values themselves. Plans stored without a key depend on them.
        QCOMPARE(*plan, RetryDownloadPlan());
        QVERIFY(plan->tiktokRemoveWatermark);
        QCOMPARE(plan->downloadOptions.socketTimeout, 30);
        QCOMPARE(plan->downloadOptions.maxRetries, 5);
        QCOMPARE(plan->downloadOptions.httpChunkSizeMb, 10);
        QCOMPARE(plan->downloadOptions.numSegments, 1);
        QCOMPARE(plan->filenameTemplate, QStringLiteral("%(title)s.%(ext)s"));
        QCOMPARE(plan->subtitlesFormat, QStringLiteral("srt"));
        QCOMPARE(plan->sponsorBlockAction, QStringLiteral("skip"));
        QCOMPARE(plan->customPostprocessorArgs, QString());
        QCOMPARE(plan->subtitlesLanguages, QStringList{QStringLiteral("en")});
        QCOMPARE(plan->sponsorBlockCategories, QStringList{QStringLiteral("sponsor")});
    }

    // Texts read before are answered from what they parsed to: a text is
    // known by what it says, not where it is kept, and a text read again
    // after many others is read afresh.
    void aTextReadAgainReadsAsItSays() {
        QString text = QStringLiteral(R"({"version": 1, "maxRetries": 7})");
        QCOMPARE(RetryDownloadPlan::tryFromJsonString(text)->downloadOptions.maxRetries, 7);
        // The text ends in the digit and a closing brace, so the index size minus 2 hits the digit
        // and turns 7 into 8 without changing the length.
        text[text.size() - 2] = QLatin1Char('8'); // the same place, now another plan
        QCOMPARE(RetryDownloadPlan::tryFromJsonString(text)->downloadOptions.maxRetries, 8);
        // Each pass makes a different text, with counts from 100 to 199, so an answer kept for
        // another text would show as a wrong number.
        for (int i = 0; i < 100; ++i) {
            const QString other = QStringLiteral(R"({"version": 1, "maxRetries": %1})").arg(100 + i);
            QCOMPARE(RetryDownloadPlan::tryFromJsonString(other)->downloadOptions.maxRetries, 100 + i);
        }
        QCOMPARE(RetryDownloadPlan::tryFromJsonString(text)->downloadOptions.maxRetries, 8);
        // This is the text above without its closing brace. It must be refused even though the
        // complete one has just been read, so a near match is not enough for a kept answer.
        QVERIFY(!RetryDownloadPlan::tryFromJsonString(QStringLiteral(R"({"version": 1, "maxRetries": 8)")));
    }

    // The options stood as keys of their own among the others before they
    // were one record; such texts read as they always did.
    void storedOptionsReadAsBefore() {
        const auto plan = read(R"({"version": 1, "requireSubtitles": false, "writeThumbnail": false,
            "embedThumbnail": true, "embedMetadata": true, "embedChapters": false, "sponsorBlockEnabled": false,
            "forceRemux": true, "splitChapters": false})");
        QVERIFY(plan);
        // The switches stored as false equal the defaults, so the expected record names just the
        // three that are on.
        QCOMPARE(plan->downloadOptions,
                 (DownloadOptions{.embedThumbnail = true, .embedMetadata = true, .forceRemux = true}));
    }

    // The fetch options were keys of their own among the others before they
    // were one record: a plan stored then reads into the record, and is
    // written back under the same keys with the same shapes.
    void storedFetchKeysReadAndWriteAsBefore() {
        // The adjacent literals join into one text. The keys stand in stored order, with a plan
        // key before and one after the fetch options, so that the order check below can see the
        // block move.
        const char* stored = R"({"version": 1, "tiktokRemoveWatermark": true, )"
                             R"("proxyUrl": "http://127.0.0.1:3128", "geoBypass": true, "geoBypassCountry": "FR", )"
                             R"("archiveEnabled": true, "archiveFile": "/srv/.korvel_archive.txt", )"
                             R"("dateAfter": "20240101", "dateBefore": null, "minDuration": 5, "maxDuration": null, )"
                             R"("socketTimeout": 45, "maxRetries": 2, "httpChunkSizeMb": 0, "numSegments": 3, )"
                             R"("speedLimitBytes": 65536, "customPostprocessorArgs": "-threads 2"})";
        const auto plan = read(stored);
        QVERIFY(plan);
        // The null dateBefore and maxDuration are left out here because null reads as no value.
        const DownloadOptions expected{.proxyUrl = QStringLiteral("http://127.0.0.1:3128"),
                                       .geoBypass = true,
                                       .geoBypassCountry = QStringLiteral("FR"),
                                       .archiveEnabled = true,
                                       .archiveFile = QStringLiteral("/srv/.korvel_archive.txt"),
                                       .dateAfter = QStringLiteral("20240101"),
                                       .minDuration = 5,
                                       .socketTimeout = 45,
                                       .maxRetries = 2,
                                       .httpChunkSizeMb = 0,
                                       .numSegments = 3,
                                       .speedLimitBytes = 65536};
        QVERIFY(plan->downloadOptions == expected);

        const Json old = Json::parse(stored);
        const Json written = Json::parse(plan->toJsonString().toStdString());
        // The options must lie flat beside the plan's own keys; an object named fetch would hide
        // them from a reader of the flat form.
        QVERIFY(!written.contains("fetch"));
        std::vector<std::string> order;
        for (auto it = old.begin(); it != old.end(); ++it) {
            // QVERIFY2 leaves the test when the key is missing, so the lookup that follows runs
            // only for a key that exists. The dumps are then compared so that the shape counts
            // too: null must stay null and 45 a number.
            QVERIFY2(written.contains(it.key()), it.key().c_str());
            QCOMPARE(written[it.key()].dump(), it.value().dump());
            if (written.contains(it.key()))
                order.push_back(it.key());
        }
        // The keys keep their places: the record stands between the same neighbours.
        std::vector<std::string> writtenOrder;
        // The new text holds many more keys than the old one. Filtering it down to the old keys
        // leaves their relative order, which is what must match.
        for (auto it = written.begin(); it != written.end(); ++it)
            if (old.contains(it.key()))
                writtenOrder.push_back(it.key());
        QVERIFY(writtenOrder == order);
    }

    void listsKeepTheirTextElements() {
        // The number 3 is dropped and the list goes on without it, unlike a wrong type for the key
        // itself, which refuses the plan.
        QCOMPARE(read(R"({"version": 1, "subtitlesLanguages": ["de", 3]})")->subtitlesLanguages,
                 QStringList{QStringLiteral("de")});
        // An empty list is a choice and stays empty; only null or an absent key brings the default
        // back.
        QCOMPARE(read(R"({"version": 1, "subtitlesLanguages": []})")->subtitlesLanguages, QStringList());
        QCOMPARE(read(R"({"version": 1, "sponsorBlockCategories": null})")->sponsorBlockCategories,
                 QStringList{QStringLiteral("sponsor")});
    }

    void chapterRangesKeepOnlyPairs() {
        // The entry with one number and the bare text are passed over, which leaves the range from
        // 0 to 1000 milliseconds.
        const auto plan = read(R"({"version": 1, "selectedChapterRanges": [[0, 1000], [5], "x"]})");
        QVERIFY(plan);
        const std::vector<ChapterRange> expected{
            {std::chrono::milliseconds(0), std::chrono::milliseconds(1000)}};
        QCOMPARE(plan->selectedChapterRanges, std::optional(expected));
    }

    void writesEveryKeyInOrderAndReadsItBack() {
        const RetryDownloadPlan plan = fullPlan();
        const QString text = plan.toJsonString();
        const Json json = Json::parse(text.toStdString());
        // The stored order: the download options' file part after the
        // subtitles, their fetch part after the watermark choice.
        const std::vector<std::string> stored{
            "version", "format", "sortOptions", "videoFormat", "audioFormat", "audioBitrateKbps",
            "mergeFormatPriority", "remuxVideo", "recodeVideo", "extractAudio", "enforceUniversalPlaybackProfile",
            "playbackTarget", "outputVideoCodec", "outputAudioCodec", "maxVideoHeight", "targetVideoHeight",
            "forceKeyframesAtCuts", "skipDownload", "youtubeAvailability", "subtitlesEnabled", "subtitlesLanguages",
            "subtitlesFormat", "embedSubtitles", "includeAutoSubs", "autoSubsOnly", "requireSubtitles",
            "writeThumbnail", "embedThumbnail", "embedMetadata", "embedChapters", "forceRemux",
            "sponsorBlockEnabled", "sponsorBlockAction", "sponsorBlockCategories", "splitChapters", "liveFromStart",
            "isLiveStream", "filenameTemplate", "requireProcessTreeContainment", "tiktokRemoveWatermark",
            "proxyUrl", "geoBypass", "geoBypassCountry", "archiveEnabled", "archiveFile", "dateAfter", "dateBefore",
            "minDuration", "maxDuration", "socketTimeout", "maxRetries", "httpChunkSizeMb", "numSegments",
            "speedLimitBytes", "customPostprocessorArgs", "selectedChapterRanges"};
        // Collected by walking the parsed object, which keeps the order of the text. The
        // comparison is exact, so a key that is added, dropped or moved fails, and a new persisted
        // key must be entered in the list at its place.
        std::vector<std::string> written;
        for (auto it = json.begin(); it != json.end(); ++it)
            written.push_back(it.key());
        QVERIFY(written == stored);
        QCOMPARE(json["version"].get<int>(), 1);
        QCOMPARE(json["playbackTarget"].get<std::string>(), std::string("ios"));
        // Ranges are stored as pairs of plain millisecond counts, start before end.
        QCOMPARE(json["selectedChapterRanges"].dump(), std::string("[[0,1500],[90000,120250]]"));
        for (const char* secret : {"cookiesFile", "cookiesNetscapeContent", "cookiesFromBrowser",
                                   "resolvedMediaInfoJson", "sourceUrlOverride"})
            QVERIFY2(!json.contains(secret), secret);
        // Looks for the value as well as the names, in case the cookie path got into the text
        // under some other key.
        QVERIFY(!text.contains(QStringLiteral("/secret/cookies.txt")));

        const auto back = RetryDownloadPlan::tryFromJsonString(text);
        QVERIFY(back);
        // The run-time fields cannot come back from the text, so the result equals the plan
        // without them, not the full plan.
        QCOMPARE(*back, plan.withoutCookies());
    }

    void defaultPlanWritesNullsForEmptyFields() {
        // Fields without a value are still written, as null, so the set of keys does not depend on
        // the plan. A list with a default is written out as that default.
        const Json json = Json::parse(RetryDownloadPlan().toJsonString().toStdString());
        QVERIFY(json["format"].is_null());
        QVERIFY(json["playbackTarget"].is_null());
        QVERIFY(json["selectedChapterRanges"].is_null());
        QCOMPARE(json["subtitlesLanguages"].dump(), std::string(R"(["en"])"));
    }

    void runTimeFieldsChangeOnlyThroughTheirCopies() {
        const RetryDownloadPlan plan = fullPlan();
        const RetryDownloadPlan anonymous = plan.withoutCookies();
        // More than the cookies goes: the resolved media info and the source override are cleared
        // as well.
        QVERIFY(!anonymous.resolvedMediaInfoJson && !anonymous.cookiesFile && !anonymous.sourceUrlOverride);
        // The stored text is the same for both, which shows that the copy touches no persisted
        // field.
        QCOMPARE(anonymous.toJsonString(), plan.toJsonString());

        // The arguments replace the earlier login data as a whole: the plan had firefox, Netscape
        // content and media info, and none of them may remain beside the new file.
        const auto authenticated = plan.withAuthentication(QStringLiteral("/c.txt"), std::nullopt);
        QCOMPARE(authenticated.cookiesFile, std::optional(QStringLiteral("/c.txt")));
        QVERIFY(!authenticated.cookiesFromBrowser && !authenticated.cookiesNetscapeContent &&
                !authenticated.resolvedMediaInfoJson);

        RetryDownloadPlan::BrowserOverrides overrides;
        // Assigning an empty optional is itself an override: it clears the field. A member that is
        // never assigned leaves the plan's value alone, so format goes from "bv*+ba" to nothing
        // while extractAudio stays true.
        overrides.format = std::optional<QString>();
        overrides.resolvedMediaInfoJson = std::optional<QString>();
        const auto overridden = plan.copyWithBrowserOverrides(overrides);
        QVERIFY(!overridden.format);
        QVERIFY(!overridden.resolvedMediaInfoJson);
        // Unlike withoutCookies, this copy keeps run-time fields that are not overridden.
        QCOMPARE(overridden.sourceUrlOverride, plan.sourceUrlOverride);
        QCOMPARE(overridden.extractAudio, true);
        // Drops the two clearing overrides so that the next copy changes extractAudio alone.
        overrides = {};
        // False must count as a given value and win over the plan's true, not pass for an override
        // that was left out.
        overrides.extractAudio = false;
        QCOMPARE(plan.copyWithBrowserOverrides(overrides).extractAudio, false);
    }
};

KORVEL_TEST_CLASS(RetryDownloadPlanTest);
#include "tst_retry_download_plan.moc"
