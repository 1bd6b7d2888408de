/*
 * Checks how search results find the downloads made from them, first with ResultDownloadIndex
 * alone and then through YouTubeResultListModel, which turns the matched download into row texts,
 * actions and progress. Index tests hand in results, downloads, ids staged for deletion and a key
 * cache, and read back the matched entry. Model tests set results first, feed downloads, live
 * snapshots or an extracting URL, and count dataChanged signals, so a row that signals too often
 * fails as surely as one that shows the wrong text. The last test covers which image URLs the
 * model accepts.
 */
#include "features/youtube_search/presentation/result_download_index.h"
#include "features/youtube_search/presentation/youtube_result_list_model.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// The status is downloading and the byte counts stay at their defaults, which is why a row showing
// such a download reads 0% until a snapshot arrives.
DownloadEntity held(qint64 id, const QString& url, const QString& sourceUrl = {}) {
    DownloadEntity download;
    download.id = id;
    download.url = url;
    download.sourceUrl = sourceUrl;
    download.status = DownloadStatus::downloading;
    return download;
}

// The duration makes the result a video. Tests that need a channel leave it unset or reset it, and
// the id doubles as the title because no test here reads the title.
YouTubeSearchResult found(const QString& id, const QString& url) {
    YouTubeSearchResult result;
    result.id = id;
    result.title = id;
    result.url = url;
    result.durationSeconds = 30;
    return result;
}

// The v parameter is exactly 11 characters long, the length at which an id takes part in matching.
// Shortening it would quietly turn the id rows below into URL-only rows.
const QString kWatch = u"https://www.youtube.com/watch?v=abcdefghijk"_s;

// A role without a value gives an invalid QVariant, whose toString() is empty, so comparing with
// QString() covers both "no value" and "empty text".
QString roleText(const YouTubeResultListModel& model, int row, int role) {
    return model.data(model.index(row), role).toString();
}

} // namespace

class ResultDownloadsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A matched value of 0 stands for "no download", so no row may use 0 as a real download id.
    void matches_data() {
        QTest::addColumn<QList<DownloadEntity>>("downloads");
        QTest::addColumn<QString>("resultId");
        QTest::addColumn<QString>("resultUrl");
        QTest::addColumn<qint64>("matched");
        QTest::newRow("same url") << QList{held(3, kWatch)} << u"abcdefghijk"_s << kWatch << qint64(3);
        // All three downloads match, 9 through the id in its short link and the others by URL. The
        // highest id wins, wherever it stands in the list and whichever way it matched.
        QTest::newRow("newest of two") << QList{held(3, kWatch), held(9, u"https://youtu.be/abcdefghijk"_s),
                                                held(5, kWatch)}
                                       << u"abcdefghijk"_s << kWatch << qint64(9);
        // The result id zz is too short to match by id, so only the equal source URL can lead to
        // download 4.
        QTest::newRow("only through its source url")
            << QList{held(4, u"https://cdn.example/file.mp4"_s, kWatch)} << u"zz"_s << kWatch << qint64(4);
        // Neither address equals the result's URL here. The match must come from the 11 characters
        // read out of the short link in sourceUrl.
        QTest::newRow("by video id of the source url")
            << QList{held(6, u"https://cdn.example/file.mp4"_s, u"https://youtu.be/abcdefghijk"_s)}
            << u"abcdefghijk"_s << u"https://example.org/other"_s << qint64(6);
        // abcdefghij has 10 characters, so although the short link ends in the very same text, it
        // does not count as a video id and the differing URLs decide.
        QTest::newRow("id not 11 long matches by url only")
            << QList{held(7, u"https://youtu.be/abcdefghij"_s)} << u"abcdefghij"_s
            << u"https://example.org/other"_s << qint64(0);
        // Download 8 is newer and would win, but matches() passes {8} as the staged deletions for
        // every row, so the older 2 is shown. Other rows must avoid id 8 for the same reason.
        QTest::newRow("staged deletion left out") << QList{held(2, kWatch), held(8, kWatch)} << u"abcdefghijk"_s
                                                  << kWatch << qint64(2);
        QTest::newRow("nothing alike") << QList{held(1, u"https://example.org/a"_s)} << u"abcdefghijk"_s << kWatch
                                       << qint64(0);
    }
    void matches() {
        QFETCH(QList<DownloadEntity>, downloads);
        QFETCH(QString, resultId);
        QFETCH(QString, resultUrl);
        QFETCH(qint64, matched);
        ResultDownloadIndex::KeyCache keys;
        const YouTubeSearchResult result = found(resultId, resultUrl);
        const ResultDownloadIndex index({result}, downloads, {8}, keys);
        const ResultDownloadIndex::Entry* match = index.match(result);
        // match() returns null when nothing fits; mapping that to 0 lets one column hold both
        // outcomes.
        QCOMPARE(match ? match->id : 0, matched);
    }

    // A download whose address changed is read again, not from the cache.
    void changedAddressesAreReadAgain() {
        // Both indexes share this cache and the download keeps id 1, so a cache that looked at the
        // id alone would answer with the old address and the second check would fail.
        ResultDownloadIndex::KeyCache keys;
        const YouTubeSearchResult result = found(u"abcdefghijk"_s, kWatch);
        QVERIFY(!ResultDownloadIndex({result}, {held(1, u"https://example.org/a"_s)}, {}, keys).match(result));
        QVERIFY(ResultDownloadIndex({result}, {held(1, kWatch)}, {}, keys).match(result));
    }

    // The cache follows a list that grew at the top, lost a download in the
    // middle and was cut at the end: each revision matches as a fresh cache would.
    void revisionsInAnotherOrderMatchAsFresh() {
        const YouTubeSearchResult result = found(u"abcdefghijk"_s, kWatch);
        // Traced by hand, the matching downloads are 2, then 5, then 2 again because 5 changed its
        // address, then none, and at last 1, which returns with a new address ahead of 5.
        const QList<QList<DownloadEntity>> revisions = {
            {held(3, u"https://example.org/c"_s), held(2, kWatch), held(1, u"https://example.org/a"_s)},
            {held(5, kWatch), held(3, u"https://example.org/c"_s), held(2, kWatch), held(1, u"https://example.org/a"_s)},
            {held(5, u"https://example.org/e"_s), held(2, kWatch), held(1, u"https://example.org/a"_s)},
            {held(5, u"https://example.org/e"_s)},
            {held(1, kWatch), held(5, u"https://example.org/e"_s)},
        };
        // This cache lives through all the revisions, while the one inside the loop starts empty
        // each time and provides the reference answer.
        ResultDownloadIndex::KeyCache kept;
        for (const QList<DownloadEntity>& downloads : revisions) {
            ResultDownloadIndex::KeyCache fresh;
            const ResultDownloadIndex reference({result}, downloads, {}, fresh);
            const ResultDownloadIndex::Entry* expected = reference.match(result);
            const ResultDownloadIndex index({result}, downloads, {}, kept);
            const ResultDownloadIndex::Entry* actual = index.match(result);
            // With no match on either side both fall back to 0, and to -1 for the position. The
            // loop proves agreement with a fresh cache; the absolute answers are the business of
            // matches().
            QCOMPARE(actual ? actual->id : 0, expected ? expected->id : 0);
            QCOMPARE(actual ? actual->at : -1, expected ? expected->at : -1);
        }
    }

    // The id is 11 characters long and the download has the very same URL, so both ways of
    // matching would succeed if the result were a video. Having no duration set, it must still
    // match nothing.
    void channelsMatchNothing() {
        YouTubeSearchResult channel;
        channel.id = u"UCabcdefghi"_s;
        channel.url = u"https://www.youtube.com/channel/UCabcdefghi"_s;
        ResultDownloadIndex::KeyCache keys;
        const ResultDownloadIndex index({channel}, {held(1, channel.url)}, {}, keys);
        QVERIFY(!index.match(channel));
    }

    // A new revision tells only the rows whose download changed; a progress
    // tick of an unrelated download tells none.
    void rowsHearOnlyOfTheirDownload() {
        // The translator returns its key unchanged, so texts can be compared without loading any
        // language.
        YouTubeResultListModel model({}, [](const QString& key) { return key; });
        QHash<qint64, DownloadProgressSnapshot> live;
        QList<qint64> asked;
        // Records each id the model asks about, which shows later that it looks up only downloads
        // that a row displays. An empty optional means there is no live progress, and the row then
        // relies on the download itself.
        model.setSnapshots([&](qint64 id) -> std::optional<DownloadProgressSnapshot> {
            asked.append(id);
            return live.contains(id) ? std::optional(live.value(id)) : std::nullopt;
        });
        // Set before the spy exists, so that filling the list does not enter the signal counts.
        model.setResults({found(u"abcdefghijk"_s, kWatch), found(u"other000001"_s, u"https://example.org/b"_s)});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Download 2 fits neither result, so only row 0 has something new to tell.
        model.setDownloads({held(1, kWatch), held(2, u"https://example.org/unrelated"_s)});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().value<QModelIndex>().row(), 0);
        QCOMPARE(roleText(model, 0, YouTubeResultListModel::DownloadText), u"0%"_s);
        QCOMPARE(roleText(model, 1, YouTubeResultListModel::Actions), QString());

        // Both records start again from empty, so the checks that follow count the refresh alone.
        changed.clear();
        asked.clear();
        // The snapshot names its download first, then the bytes done and the total: 50 of 100
        // gives the 50% and 0.5 expected below.
        live.insert(1, {1, 50, 100, 7});
        live.insert(2, {2, 90, 100, 7});
        model.refreshProgress();
        // Download 2 has a snapshot too, yet no row shows it, so it is never asked for.
        QCOMPARE(asked, QList<qint64>{1});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(roleText(model, 0, YouTubeResultListModel::DownloadText), u"50%"_s);
        QCOMPARE(model.data(model.index(0), YouTubeResultListModel::DownloadProgress).toDouble(), 0.5);
        QCOMPARE(model.shownDownload(0)->downloadedBytes, qint64(50));
        changed.clear();
        // The snapshot is the same as last time, so a refresh that finds nothing new must stay
        // silent.
        model.refreshProgress();
        QCOMPARE(changed.size(), 0);
        // A snapshot that belongs to another download is not this row's.
        live.insert(1, {9, 99, 100, 7});
        model.refreshProgress();
        QCOMPARE(changed.size(), 0);

        // The count is still 0 after the two silent refreshes, so the single signal expected next
        // comes from the status change.
        DownloadEntity done = held(1, kWatch);
        done.status = DownloadStatus::completed;
        model.setDownloads({done});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(roleText(model, 0, YouTubeResultListModel::Actions), u"completed"_s);
    }

    // What the action area offers, by the shown download.
    void actionArea_data() {
        // A progress of -1 means there is no fraction to draw, and an empty hint means there is
        // nothing to tell about the file.
        QTest::addColumn<DownloadEntity>("download");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("hint");
        // Starts from a download that matches the only row in actionArea(), so each data row
        // varies only what the action area depends on.
        const auto with = [](DownloadStatus status, qint64 done, qint64 total, const QString& filename = {},
                             std::optional<QString> quality = std::nullopt) {
            DownloadEntity download = held(1, kWatch);
            download.status = status;
            download.downloadedBytes = done;
            download.totalBytes = total;
            download.filename = filename;
            download.qualityLabel = quality;
            return download;
        };
        // The chip shows whole percents, while the progress role keeps the exact third.
        QTest::newRow("downloading") << with(DownloadStatus::downloading, 1, 3) << u"progress"_s << u"33%"_s
                                     << 1.0 / 3 << QString();
        // With a total of 0 there is nothing to divide by, so the fraction is -1 and the chip
        // stays at 0% although 500 bytes have arrived.
        QTest::newRow("size unknown spins at 0%")
            << with(DownloadStatus::downloading, 500, 0) << u"progress"_s << u"0%"_s << -1.0 << QString();
        // Half of the bytes are there, but a fraction is given only while downloading; here the
        // chip names the status instead.
        QTest::newRow("paused") << with(DownloadStatus::paused, 1, 2) << u"progress"_s
                                << u"downloadStatus.paused"_s << -1.0 << QString();
        QTest::newRow("queued") << with(DownloadStatus::queued, 0, 0) << u"progress"_s
                                << u"downloadStatus.queued"_s << -1.0 << QString();
        QTest::newRow("cancelled") << with(DownloadStatus::cancelled, 0, 0) << u"progress"_s
                                   << u"downloadStatus.cancelled"_s << -1.0 << QString();
        QTest::newRow("failed") << with(DownloadStatus::failed, 0, 0) << u"retry"_s << u"downloadStatus.failed"_s
                                << -1.0 << QString();
        // The quality is cut to its resolution, the extension is taken after the last dot and
        // upper-cased, so "final" is ignored, and 1572864 / 1048576 gives 1.50 MB.
        QTest::newRow("completed, every part")
            << with(DownloadStatus::completed, 1572864, 1572864, u"Cat clip.final.mp4"_s, u"1080p Premium"_s)
            << u"completed"_s << u"downloadStatus.completed"_s << -1.0 << u"1080p  ·  MP4  ·  1.50 MB"_s;
        // A missing part takes its separator with it, leaving the bare resolution.
        QTest::newRow("completed, no extension, no size")
            << with(DownloadStatus::completed, 0, 0, u"clip"_s, u"720p"_s) << u"completed"_s
            << u"downloadStatus.completed"_s << -1.0 << u"720p"_s;
        QTest::newRow("completed, trailing dot, nothing else")
            << with(DownloadStatus::completed, 0, 0, u"clip."_s) << u"completed"_s << u"downloadStatus.completed"_s
            << -1.0 << QString();
        // Nothing stands before the dot, so webm is not taken as an extension, and a quality label
        // without a resolution adds nothing either.
        QTest::newRow("completed, leading dot only")
            << with(DownloadStatus::completed, 0, 0, u".webm"_s, u"best available"_s) << u"completed"_s
            << u"downloadStatus.completed"_s << -1.0 << QString();
    }
    void actionArea() {
        QFETCH(DownloadEntity, download);
        QFETCH(QString, actions);
        QFETCH(QString, chip);
        QFETCH(double, progress);
        QFETCH(QString, hint);
        YouTubeResultListModel model({}, [](const QString& key) { return key; });
        model.setResults({found(u"abcdefghijk"_s, kWatch)});
        model.setDownloads({download});
        QCOMPARE(roleText(model, 0, YouTubeResultListModel::Actions), actions);
        QCOMPARE(roleText(model, 0, YouTubeResultListModel::DownloadText), chip);
        QCOMPARE(model.data(model.index(0), YouTubeResultListModel::DownloadProgress).toDouble(), progress);
        QCOMPARE(roleText(model, 0, YouTubeResultListModel::DownloadedHint), hint);
    }

    // The row the URL field extracts shows the preparing chip until a
    // download of it shows up; a staged deletion counts as no download, and
    // a channel never prepares.
    void preparingUntilTheDownloadShows() {
        // Resetting the duration turns the result into a channel, which the model must never show
        // as preparing.
        YouTubeSearchResult channel = found(u"UCabcdefghi"_s, u"https://www.youtube.com/channel/UCabcdefghi"_s);
        channel.durationSeconds.reset();
        YouTubeResultListModel model({});
        model.setResults({found(u"abcdefghijk"_s, kWatch), channel});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // The extra parameter makes this differ from the row's URL, so the row has to be
        // recognised by its video id. One signal means the channel row was left alone.
        model.setExtracting(u"https://www.youtube.com/watch?v=abcdefghijk&feature=share"_s);
        QCOMPARE(roleText(model, 0, YouTubeResultListModel::Actions), u"preparing"_s);
        QCOMPARE(changed.size(), 1);
        // Row 0 loses its chip because the extracted URL moved on, and row 1 gains none even
        // though the URL is its own.
        model.setExtracting(channel.url);
        QCOMPARE(roleText(model, 0, YouTubeResultListModel::Actions), QString());
        QCOMPARE(roleText(model, 1, YouTubeResultListModel::Actions), QString());

        model.setExtracting(kWatch);
        model.setDownloads({held(4, kWatch)}, {4});
        QCOMPARE(roleText(model, 0, YouTubeResultListModel::Actions), u"preparing"_s);
        QVERIFY(!model.shownDownload(0));
        // Without the staged set the same download counts, and it takes precedence over the
        // extraction that is still set.
        model.setDownloads({held(4, kWatch)});
        QCOMPARE(roleText(model, 0, YouTubeResultListModel::Actions), u"progress"_s);
        QCOMPARE(model.shownDownload(0)->id, qint64(4));
        // The progress action comes from the download, so ending the extraction must not change
        // it.
        model.setExtracting(std::nullopt);
        QCOMPARE(roleText(model, 0, YouTubeResultListModel::Actions), u"progress"_s);
    }

    // A URL loads only with an http or https scheme and a host; plain http and an explicit port
    // are fine. The last row has the right scheme but an empty host.
    void onlyWebImagesLoad_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loads");
        QTest::newRow("https") << u"https://i.ytimg.com/vi/x/hq.jpg"_s << true;
        QTest::newRow("http") << u"http://127.0.0.1:8080/t.jpg"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("data") << u"data:image/png;base64,AAAA"_s << false;
        QTest::newRow("no host") << u"https:///x.jpg"_s << false;
    }
    void onlyWebImagesLoad() {
        QFETCH(QString, url);
        QFETCH(bool, loads);
        // loadableImage() answers with an empty value for a URL it refuses.
        QCOMPARE(!YouTubeResultListModel::loadableImage(url).isEmpty(), loads);
    }
};

KORVEL_TEST_CLASS(ResultDownloadsTest);

#include "tst_result_downloads.moc"
