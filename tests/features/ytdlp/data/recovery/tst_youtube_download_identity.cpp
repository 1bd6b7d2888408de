/*
 * Feeds hand-built yt-dlp record lines to YouTubeDownloadIdentity and checks what it makes of
 * them. The helpers format and record compose one JSON line, so a test changes only the field it
 * is about. Parsing from a string is covered first, then the exact selector, byte totals and
 * append compatibility worked out from the parsed formats. The last tests go through files in a
 * temporary folder, where records are found by sidecar name and a file may end in a half-written
 * line.
 */
#include "features/ytdlp/data/recovery/youtube_download_identity.h"
#include "support/task_wait.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using korvel::test::waitTask;

namespace {

// Builds one entry of the requested list. The text in extra is pasted in before the closing brace,
// so it must bring its own leading comma. The three-argument arg fills all places in one pass, so
// a percent sign inside an argument is not taken for another place.
QString format(const char* id, const char* protocol, const QString& extra = {})
{
    return QStringLiteral(R"({"format_id":"%1","protocol":"%2","ext":"mp4","vcodec":"avc1","acodec":"none"%3})")
        .arg(id, protocol, extra);
}

// Wraps raw JSON text, not a quoted string, as the requested value. As with format, selectedExtra
// must start with a comma because it follows the id.
QString record(const QString& requested, const QString& selectedExtra = {})
{
    return QStringLiteral(R"({"selected":{"id":"vid123"%1},"requested":%2})").arg(selectedExtra, requested);
}

} // namespace

class YouTubeDownloadIdentityTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void selectedFormatAlone()
    {
        // With an empty requested list the single format is taken from the selected object itself.
        // Extension and codec are lowered in case, and a height of 360.0 counts as the integer 360
        // because it has no fraction.
        const auto identity = YouTubeDownloadIdentity::tryParseRecord(record(
            "[]", R"(,"format_id":"18","protocol":"https","ext":"MP4","vcodec":"Avc1.42001E","acodec":"mp4a.40.2","height":360.0)"));
        QVERIFY(identity);
        QCOMPARE(identity->videoId, "vid123");
        QCOMPARE(identity->formats.size(), 1);
        const auto& f = identity->formats[0];
        QCOMPARE(f.protocolFamily, "direct_http");
        QCOMPARE(f.extension, "mp4");
        QCOMPARE(f.videoCodec, "avc1.42001e");
        QCOMPARE(f.height, std::optional<qint64>(360));
        // The receipt form reads back what it writes.
        QCOMPARE(YouTubeDownloadIdentity::tryFromJson(identity->toJson()), identity);
    }

    void requestedFormatsAndSelector()
    {
        // Formats keep the order of the requested list, and the selector joins their ids in that
        // order: 137 and 140 give 137+140.
        const auto identity = YouTubeDownloadIdentity::tryParseRecord(
            record("[" + format("137", "https") + "," + format("140", "http_dash_segments") + "]"));
        QVERIFY(identity);
        QCOMPARE(identity->formats[0].protocolFamily, "direct_http");
        QCOMPARE(identity->formats[1].protocolFamily, "dash_fragments");
        QCOMPARE(identity->exactFormatSelector(), std::optional<QString>("137+140"));
        // A slash separates alternatives in a yt-dlp format selector, so the id 13/7 cannot be
        // named exactly. The record still parses and only the selector is empty. The protocol is
        // split at the plus, each side is matched without regard to case, and the families are
        // joined again in the same order.
        const auto slashed = YouTubeDownloadIdentity::tryParseRecord(record("[" + format("13/7", "M3U8_Native+HTTPS") + "]"));
        QVERIFY(slashed);
        QCOMPARE(slashed->formats[0].protocolFamily, "hls+direct_http");
        QCOMPARE(slashed->exactFormatSelector(), std::optional<QString>());
    }

    void rejectedRecords_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("no requested") << R"({"selected":{"id":"v"}})";
        QTest::newRow("null requested") << R"({"selected":{"id":"v"},"requested":null})";
        // Unlike 360.0 above, 720.5 has no integer value, and the whole record is refused rather
        // than just the height.
        QTest::newRow("fractional height") << record("[" + format("1", "https", R"(,"height":720.5)") + "]");
        QTest::newRow("zero filesize") << record("[" + format("1", "https", R"(,"filesize":0)") + "]");
        QTest::newRow("long format id") << record("[" + format(QByteArray(257, 'a').constData(), "https") + "]");
        QTest::newRow("repeated id") << record("[" + format("1", "https") + "," + format("1", "https") + "]");
        // Cutting three characters removes the closing braces of the format and the record and the
        // bracket between them, as a write stopped midway would.
        QTest::newRow("truncated") << record("[" + format("1", "https") + "]").chopped(3);
        QTest::newRow("not an object") << "[1,2]";
        QTest::newRow("empty") << "";
    }
    void rejectedRecords()
    {
        QFETCH(QString, line);
        QCOMPARE(YouTubeDownloadIdentity::tryParseRecord(line), std::optional<YouTubeDownloadIdentity>());
    }

    void readsTheLastCompleteLine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("side.ndjson");
        const QString first = record("[" + format("137", "https") + "]");
        const QString second = record("[" + format("22", "https") + "]");
        // Two whole records, one ended by CRLF and one by LF, are followed by the first 20
        // characters of another. The torn tail is passed over and the record with id 22 wins over
        // the older 137.
        test::writeFile(path, (first + "\r\n" + second + "\n" + second.left(20)).toUtf8());
        const auto identity = waitTask(YouTubeDownloadIdentity::readLastValid(path));
        QVERIFY(identity);
        QCOMPARE(identity->formats[0].formatId, "22");
        test::writeFile(path, {});
        QVERIFY(!waitTask(YouTubeDownloadIdentity::readLastValid(path)));
        test::writeFile(path, QByteArray(YouTubeDownloadIdentity::maxSidecarBytes + 1, ' '));
        QVERIFY(!waitTask(YouTubeDownloadIdentity::readLastValid(path)));
        QVERIFY(!waitTask(YouTubeDownloadIdentity::readLastValid(dir.filePath("absent"))));
        // A record written across lines is read whole.
        test::writeFile(path, record("[\n" + format("5", "https") + "\n]").toUtf8());
        QCOMPARE(waitTask(YouTubeDownloadIdentity::readLastValid(path))->formats[0].formatId, "5");
    }

    void appendCompatibility()
    {
        // The first format carries an exact size of 100 and the second only an estimate of 50, so
        // the cases below can change each kind alone.
        const auto base = *YouTubeDownloadIdentity::tryParseRecord(
            record("[" + format("137", "https", R"(,"fps":30,"filesize":100)") + "," + format("140", "https", R"(,"filesize_approx":50)") + "]"));
        auto reordered = base;
        // After the swap index 0 is format 140, so the new estimate lands on the format that had
        // one. Neither order nor estimates decide compatibility.
        std::swap(reordered.formats[0], reordered.formats[1]);
        reordered.formats[0].estimatedBytes = 999;
        QVERIFY(base.isAppendCompatibleWith(reordered));
        auto otherBytes = base;
        // An exact size does decide it: 101 against 100 means the bytes already on disk may belong
        // to another file.
        otherBytes.formats[0].exactBytes = 101;
        QVERIFY(!base.isAppendCompatibleWith(otherBytes));
        auto otherFps = base;
        otherFps.formats[0].fps = 30.000001;
        QVERIFY(!base.isAppendCompatibleWith(otherFps));
        auto more = base;
        more.formats << more.formats[0];
        // The copy gets an id of its own, so the lists differ by an added format and not by a
        // repeated one.
        more.formats.last().formatId = "251";
        QVERIFY(!base.isAppendCompatibleWith(more));
        // The exact size is used for the first format and the estimate for the second, 100 + 50 =
        // 150. Once one format has neither, the total is unknown rather than a partial sum of 100.
        QCOMPARE(base.expectedTotalBytes(), std::optional<qint64>(150));
        auto unknown = base;
        unknown.formats[1].estimatedBytes.reset();
        QCOMPARE(unknown.expectedTotalBytes(), std::optional<qint64>());
    }

    void declaresHls()
    {
        QTemporaryDir dir;
        QVERIFY(!waitTask(YouTubeDownloadIdentity::directoryDeclaresHls(dir.filePath("absent"))));
        test::writeFile(dir.filePath(".youtube-identity-abcd1234-0.ndjson"), "not json\n");
        QVERIFY(!waitTask(YouTubeDownloadIdentity::directoryDeclaresHls(dir.path())));
        test::writeFile(dir.filePath("notes.txt"), record("[" + format("1", "m3u8_native") + "]").toUtf8());
        QVERIFY(!waitTask(YouTubeDownloadIdentity::directoryDeclaresHls(dir.path())));
        // This record has no selected object, yet its protocol is enough to declare HLS. The file
        // notes.txt held a full HLS record and did not count, because its name is not a sidecar
        // name.
        test::writeFile(dir.filePath(".youtube-identity-abcd1234-1.ndjson"), R"({"requested":[{"protocol":"https+M3U8_native"}]})");
        QVERIFY(waitTask(YouTubeDownloadIdentity::directoryDeclaresHls(dir.path())));
    }

    void sidecarNames()
    {
        QCOMPARE(YouTubeDownloadIdentity::sidecarFileName(2, "abcd1234"), ".youtube-identity-abcd1234-2.ndjson");
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, YouTubeDownloadIdentity::sidecarFileName(2, "abcde"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, YouTubeDownloadIdentity::sidecarFileName(-1, "abcd1234"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, YouTubeDownloadIdentity::sidecarFileName(0, "../../etc/x"));
    }
};

KORVEL_TEST_CLASS(YouTubeDownloadIdentityTest);
#include "tst_youtube_download_identity.moc"
