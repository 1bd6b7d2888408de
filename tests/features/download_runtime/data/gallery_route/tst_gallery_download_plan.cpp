/*
 * Checks how a gallery download plan is read from JSON, written back, turned into a list of
 * selected items and created from a start request. Most tests are tables that squeeze the outcome
 * into one short string, so a row shows its input next to the full expected result. The last table
 * goes the whole way from a link through the video info builder to a plan, its JSON and the final
 * output name. Two outcomes need telling apart throughout: a plan that is refused, and a plan that
 * is accepted with one field left empty.
 */
#include "features/extraction/domain/extraction/gallery_download_plan.h"
#include "features/extraction/domain/extraction/gallery_video_info_builder.h"
#include "features/download_model/domain/entities/start_download_request.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {
// Wraps extra members in an otherwise valid version 2 plan. The fixed part ends with a comma, so
// body must hold at least one member and no outer braces.
QString galleryPlanText(const QString& body) {
    return QString::fromUtf8("{\"kind\":\"gallerydl\",\"version\":2,\"outputFilename\":\"x\",\"range\":null,\"expectedItemCount\":1,") + body +
           QLatin1Char('}');
}
} // namespace

class GalleryDownloadPlanTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reading_data() {
        QTest::addColumn<QString>("json");
        // A bare "none" means the whole plan is refused. "key=value" means it was read, and the
        // key picks the field to look at, so "speed=none" is an accepted plan without a speed
        // limit.
        QTest::addColumn<QString>("read");
        // A limit that is zero, negative or text is dropped and the plan survives.
        QTest::newRow("speed 0") << galleryPlanText("\"proxyUrl\":null,\"speedLimitBytes\":0") << "speed=none";
        QTest::newRow("speed -5") << galleryPlanText("\"proxyUrl\":null,\"speedLimitBytes\":-5") << "speed=none";
        QTest::newRow("speed text") << galleryPlanText("\"proxyUrl\":null,\"speedLimitBytes\":\"9\"") << "speed=none";
        QTest::newRow("speed kept") << galleryPlanText("\"proxyUrl\":null,\"speedLimitBytes\":9") << "speed=9";
        // A bad item count, unlike a bad speed limit, refuses the whole plan; the same goes for a
        // name made of blanks.
        QTest::newRow("count 0") << QString::fromUtf8("{\"kind\":\"gallerydl\",\"version\":2,\"outputFilename\":\"x\",\"expectedItemCount\":0}")
                                 << "none";
        QTest::newRow("count text") << QString::fromUtf8("{\"kind\":\"gallerydl\",\"version\":2,\"outputFilename\":\"x\",\"expectedItemCount\":\"2\"}")
                                    << "none";
        QTest::newRow("blank name") << QString::fromUtf8("{\"kind\":\"gallerydl\",\"version\":2,\"outputFilename\":\"  \",\"expectedItemCount\":1}")
                                    << "none";
        // The format is trimmed and lowercased before it is matched, so "MP3 " is read as mp3. A
        // format that is not accepted, such as aac, refuses the plan instead of being dropped.
        QTest::newRow("audio upper") << galleryPlanText("\"audioFormat\":\"MP3 \"") << "audio=mp3";
        QTest::newRow("audio aac") << galleryPlanText("\"audioFormat\":\"aac\"") << "none";
        QTest::newRow("version 4") << QString::fromUtf8("{\"kind\":\"gallerydl\",\"version\":4,\"outputFilename\":\"x\",\"expectedItemCount\":1}")
                                   << "none";
        QTest::newRow("retry plan") << QString::fromUtf8("{\"version\":1,\"url\":\"x\"}") << "none";
        // A version 2 plan does not take up an output request, even when the members for one are
        // present.
        QTest::newRow("v2 ignores request") << galleryPlanText("\"outputSchemaVersion\":6,\"outputRequest\":{\"container\":\"mp4\"}")
                                            << "request=no";
        // Receipts are filtered one by one: the first has an empty file and the second an item
        // given as text, so both go. The third stays, and its missing published flag reads as
        // false.
        QTest::newRow("receipts") << galleryPlanText("\"publishedOutputs\":[{\"file\":\"\"},{\"file\":\"a\",\"item\":\"2\"},{\"file\":\"b.jpg\",\"item\":3}]")
                                  << "receipts=b.jpg#3/false";
        // In version 1 a proxy in the JSON does not count as recorded, so the choice is left to
        // the caller. A null proxy in version 2 is a recorded decision to use none.
        QTest::newRow("v1 proxy") << QString::fromUtf8("{\"kind\":\"gallerydl\",\"version\":1,\"outputFilename\":\"x\",\"expectedItemCount\":1,\"proxyUrl\":\"http://p:1\"}")
                                  << "proxy=caller";
        QTest::newRow("v2 no proxy") << galleryPlanText("\"proxyUrl\":null") << "proxy=recorded:none";
        QTest::newRow("wrong type") << galleryPlanText("\"imageOnly\":\"yes\"") << "none";
    }
    void reading() {
        QFETCH(QString, json);
        QFETCH(QString, read);
        const auto parsed = GalleryDownloadPlan::tryFromJsonString(json);
        if (read == QStringLiteral("none")) {
            // QCOMPARE on a field would need a value, so refused plans end here.
            QVERIFY(!parsed);
            return;
        }
        QVERIFY(parsed);
        const QString key = read.section(QLatin1Char('='), 0, 0);
        QString got;
        if (key == QStringLiteral("speed"))
            got = parsed->speedLimitBytes ? QString::number(*parsed->speedLimitBytes) : QStringLiteral("none");
        else if (key == QStringLiteral("audio"))
            got = parsed->audioFormat.value_or(QStringLiteral("none"));
        else if (key == QStringLiteral("request"))
            got = parsed->outputRequest ? QStringLiteral("yes") : QStringLiteral("no");
        else if (key == QStringLiteral("receipts")) {
            // Receipts are printed as file#item/published, with 0 standing in for a missing item
            // number.
            QStringList receipts;
            for (const auto& r : parsed->publishedOutputs)
                receipts << r.file + QStringLiteral("#%1/%2").arg(r.item.value_or(0)).arg(r.published ? "true" : "false");
            got = receipts.join(QLatin1Char(','));
        } else if (key == QStringLiteral("proxy"))
            got = parsed->hasRecordedProxy ? QStringLiteral("recorded:") + parsed->proxyUrl.value_or(QStringLiteral("none"))
                                           : QStringLiteral("caller");
        // The key is put back in front, so a table row with a key not handled above leaves got
        // empty and fails instead of passing unnoticed.
        QCOMPARE(key + QLatin1Char('=') + got, read);
        // Whatever was read writes back and reads the same.
        if (parsed->hasRecordedProxy)
            QCOMPARE(GalleryDownloadPlan::tryFromJsonString(parsed->toJsonString()), parsed);
    }

    // Writing always uses version 2, where the proxy counts as recorded. A version 1 plan
    // therefore comes back with hasRecordedProxy set and no proxy, which is why the round trip in
    // reading() is limited to plans that already had it set.
    void versionOneIsRewrittenAsVersionTwo() {
        const auto v1 = GalleryDownloadPlan::tryFromJsonString(
            QString::fromUtf8("{\"kind\":\"gallerydl\",\"version\":1,\"outputFilename\":\"x\",\"expectedItemCount\":1}"));
        QVERIFY(v1);
        const auto again = GalleryDownloadPlan::tryFromJsonString(v1->withRange(QStringLiteral("2")).toJsonString());
        QVERIFY(again && again->hasRecordedProxy && !again->proxyUrl);
        // Comparing the start of the text also pins the order of the first two members.
        QVERIFY(again->toJsonString().startsWith(QString::fromUtf8("{\"kind\":\"gallerydl\",\"version\":2,")));
    }

    void browserSelection_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QString>("selection");
        // "all" expands to each number from 1 to the item count.
        QTest::newRow("all") << 5 << "all" << "1,2,3,4,5";
        QTest::newRow("items") << 5 << "browser-items:2,4" << "2,4";
        // Listed items must rise and lie between 1 and the count. One bad entry voids the whole
        // selection: "1,x" does not give 1.
        QTest::newRow("decreasing") << 5 << "browser-items:4,2" << "none";
        QTest::newRow("zero") << 5 << "browser-items:0,1" << "none";
        QTest::newRow("above count") << 5 << "browser-items:6" << "none";
        QTest::newRow("empty") << 5 << "browser-items:" << "none";
        QTest::newRow("text") << 5 << "browser-items:1,x" << "none";
        // 97 items are too many for a browser selection, and a single item is too few, even though
        // the range itself is valid.
        QTest::newRow("count 97") << 97 << "all" << "none";
        QTest::newRow("count 1") << 1 << "all" << "none";
    }
    void browserSelection() {
        QFETCH(int, count);
        QFETCH(QString, range);
        QFETCH(QString, selection);
        GalleryDownloadPlan plan;
        plan.outputFilename = QStringLiteral("x");
        plan.expectedItemCount = count;
        plan.range = range;
        const auto got = plan.browserSelection();
        QStringList numbers;
        for (int n : got.value_or(QList<int>()))
            numbers << QString::number(n);
        // Tells no selection from an empty list: the first prints "none", the second would print
        // an empty string and fail.
        QCOMPARE(got ? numbers.join(QLatin1Char(',')) : QStringLiteral("none"), selection);
    }

    void newDownloadPlan_data() {
        QTest::addColumn<QString>("locator");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        // A locator naming one item puts its number into the range and also into the name, as the
        // suffix "_v3".
        QTest::newRow("item 3 image") << "gallerydl:3" << int(MediaType::image)
                                      << "range=3 count=1 image=1 video=0 name=instagram_ana_p1_v3";
        // The 7 in the locator is not carried over: the plan has no range and expects 2 items. The
        // name has no suffix because no single item was picked.
        QTest::newRow("whole gallery") << "gallerydl:all:7" << int(MediaType::image)
                                       << "range=none count=2 image=1 video=0 name=instagram_ana_p1";
        QTest::newRow("all videos") << "gallerydl:all_videos:2" << int(MediaType::video)
                                    << "range=none count=2 image=0 video=1 name=instagram_ana_p1";
        // 96 is the largest count accepted here as a browser collection. With 97 the locator falls
        // back to the single-item form: count 1 and the suffix "_vall".
        QTest::newRow("browser 96") << "gallerydl:browser:all:96" << int(MediaType::image)
                                    << "range=all count=96 image=1 video=0 name=instagram_ana_p1";
        QTest::newRow("browser 97") << "gallerydl:browser:all:97" << int(MediaType::image)
                                    << "range=all count=1 image=1 video=0 name=instagram_ana_p1_vall";
        // The colons in the range become underscores in the name, so "tiktok:video:hd" ends up as
        // "_vtiktok_video_hd".
        QTest::newRow("tiktok hd") << "gallerydl:tiktok:video:hd" << int(MediaType::video)
                                   << "range=tiktok:video:hd count=1 image=0 video=1 name=instagram_ana_p1_vtiktok_video_hd";
    }
    void newDownloadPlan() {
        QFETCH(QString, locator);
        QFETCH(int, type);
        QFETCH(QString, expected);
        StartDownloadRequest request;
        request.videoInfo.url = QStringLiteral("https://www.instagram.com/p/p1/");
        request.videoInfo.uploader = QStringLiteral("ana");
        request.quality.encryptedUrl = locator;
        request.quality.mediaType = MediaType(type);
        // A limit of 0 in the request must come out as no limit in the plan, which is checked at
        // the end for every table row.
        request.downloadOptions.speedLimitBytes = 0;
        const GalleryDownloadPlan plan = GalleryDownloadPlan::forNewDownload(request, std::nullopt);
        QCOMPARE(QStringLiteral("range=%1 count=%2 image=%3 video=%4 name=%5")
                     .arg(plan.range.value_or(QStringLiteral("none")))
                     .arg(plan.expectedItemCount)
                     .arg(int(plan.imageOnly))
                     .arg(int(plan.videoOnly))
                     .arg(plan.outputFilename),
                 expected);
        QVERIFY(!plan.speedLimitBytes);
        // The download id goes in front of the name, so two downloads of the same post get
        // different output names.
        QCOMPARE(plan.outputFilenameForDownload(42), QStringLiteral("d42_") + plan.outputFilename);
    }

    // A link to one file that extraction resolved to itself is titled and
    // named after that file; a link whose last segment names no file, or a
    // file with an uploader behind it, keeps the gallery's prefixed name.
    // The result names no folder and is never empty.
    void aDirectFileIsNamedAfterItsLink_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("uploader");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("label");
        // An empty string in the last three columns marks a link that keeps the gallery name; the
        // test branches on the empty title.
        const QString gallery;
        QTest::newRow("clip") << "http://127.0.0.1:8080/media/clip.mp4" << "mp4" << "" << "clip" << "clip" << "MP4 video";
        // The query is cut off and the extension is matched without regard to case, while the name
        // keeps its own case.
        QTest::newRow("query and case") << "http://h/a/Holiday.MP4?x=1" << "mp4" << "" << "Holiday" << "Holiday"
                                        << "MP4 video";
        // The title is the decoded name with its colon; the stem, which becomes a filename, has
        // the colon replaced.
        QTest::newRow("percent-encoded") << "http://h/My%20trip%3A%20day%201.webm" << "webm" << ""
                                         << "My trip: day 1" << "My trip_ day 1" << "WEBM video";
        // The path is split into segments before decoding, so an encoded slash does not start a
        // new segment. The title shows it, and the stem replaces it so that it cannot lead into
        // another folder.
        QTest::newRow("encoded slash stays in the name") << "http://h/a%2F..%2Fb.mp4" << "mp4" << "" << "a/../b"
                                                         << "a_.._b" << "MP4 video";
        // The lone byte E9 is not valid UTF-8 and decodes to the replacement character in both
        // title and stem.
        QTest::newRow("not UTF-8") << "http://h/caf%E9.mp4" << "mp4" << "" << QStringLiteral("caf") + QChar(0xFFFD)
                                   << QStringLiteral("caf") + QChar(0xFFFD) << "MP4 video";
        QTest::newRow("dots only") << "http://h/.../..mp4" << "mp4" << "" << gallery << gallery << gallery;
        QTest::newRow("empty segment") << "http://h/clips/" << "mp4" << "" << gallery << gallery << gallery;
        QTest::newRow("dot-dot segment") << "http://h/clips/.." << "mp4" << "" << gallery << gallery << gallery;
        // The link ends in php but extraction found an mp4, so the last segment is not taken as
        // the file's name.
        QTest::newRow("another extension") << "http://h/clip.php" << "mp4" << "" << gallery << gallery << gallery;
        QTest::newRow("an uploader's post") << "http://h/clip.mp4" << "mp4" << "ana" << gallery << gallery << gallery;
        QTest::newRow("a titled page") << "http://h/titled/clip.mp4" << "mp4" << "" << gallery << gallery << gallery;
        // The title stays whole while the stem is shortened. "cut" is a marker for the test, not
        // the expected name.
        QTest::newRow("300 characters") << "http://h/" + QString(300, u'a') + ".jpg" << "jpg" << ""
                                        << QString(300, u'a') << "cut" << "JPG image";
    }
    void aDirectFileIsNamedAfterItsLink() {
        QFETCH(QString, url);
        QFETCH(QString, extension);
        QFETCH(QString, uploader);
        QFETCH(QString, title);
        QFETCH(QString, stem);
        QFETCH(QString, label);
        GalleryDlInfo info;
        info.category = QStringLiteral("directlink");
        if (!uploader.isEmpty())
            info.uploader = uploader;
        // The "/titled/" part of the link is a switch for this test only: it gives the page a
        // title of its own instead of the fallback title.
        const bool titled = url.contains(QStringLiteral("/titled/"));
        GalleryDlItem item;
        item.index = 1;
        item.url = url;
        item.extension = extension;
        info.items = {item};
        info.title = titled ? QStringLiteral("Evening walk") : GalleryDlInfo::fallbackTitleFor(info.items, info.uploader);
        const VideoInfo video = GalleryVideoInfoBuilder::build(url, info).dataOrThrow();
        StartDownloadRequest request;
        request.videoInfo = video;
        request.quality = video.availableQualities.first();
        const GalleryDownloadPlan plan = GalleryDownloadPlan::forNewDownload(request, std::nullopt);
        // The plan is stored as JSON between creation and start, so the direct file mark has to
        // survive the round trip.
        const GalleryDownloadPlan read = *GalleryDownloadPlan::tryFromJsonString(plan.toJsonString());
        QCOMPARE(read, plan);
        if (title.isEmpty()) {
            QVERIFY(!plan.directFile);
            // Item 1 was picked, so the gallery form of the name ends in "_v1".
            QVERIFY2(plan.outputFilename.endsWith(QStringLiteral("_v1")), qPrintable(plan.outputFilename));
            QCOMPARE(plan.outputFilenameForDownload(7), QStringLiteral("d7_") + plan.outputFilename);
            return;
        }
        QVERIFY(plan.directFile);
        QCOMPARE(video.title, title);
        QCOMPARE(request.quality.qualityText, label);
        if (stem == QStringLiteral("cut")) {
            // The exact cut length is left open; only a shorter name with the same beginning is
            // required.
            QVERIFY(plan.outputFilename.size() < 300 && plan.outputFilename.startsWith(QStringLiteral("aaaa")));
        } else {
            QCOMPARE(plan.outputFilename, stem);
        }
        QVERIFY(!plan.outputFilename.contains(QLatin1Char('/')));
        // A direct file gets no id prefix: download 7 writes to the bare stem.
        QCOMPARE(plan.outputFilenameForDownload(7), plan.outputFilename);
    }

    // The link ends in 25 letters, a to y, and the name keeps the first 20, up to t. The
    // underscore in the expected ending shows that the cut is made at the end and not at the
    // start.
    void postIdIsCutToTwentyCharacters() {
        StartDownloadRequest request;
        request.videoInfo.url = QStringLiteral("https://gallery.example/abcdefghijklmnopqrstuvwxy");
        request.quality.encryptedUrl = QStringLiteral("gallerydl:all:1");
        request.quality.mediaType = MediaType::image;
        QVERIFY(GalleryDownloadPlan::forNewDownload(request, std::nullopt).outputFilename.endsWith(QStringLiteral("_abcdefghijklmnopqrst")));
    }
};

KORVEL_TEST_CLASS(GalleryDownloadPlanTest);
#include "tst_gallery_download_plan.moc"
