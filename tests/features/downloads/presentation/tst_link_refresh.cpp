/*
 * Checks how a row whose direct link was refused gets a new one. The helpers for TikTok addresses,
 * labels and qualities are tested by plain calls. The other tests script the fixture's link
 * sources before create(), then turn a downloading row to failed with an access-denied code. That
 * change sets off the refresh, which reads the source again and either stores a new link or leaves
 * the row alone with a log line. The work runs on the event loop, so its first visible result is
 * awaited with a QTRY macro before anything else is compared.
 */
#include "../domain/enum_compare.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "notifier_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

const QString kForbidden = QStringLiteral("HTTP Error 403");

// The link goes into encryptedUrl and is read back from there, so a tag such as "b" is enough to
// show which quality was picked.
Quality video(const QString& label, const QString& url) {
    Quality q;
    q.qualityText = label;
    q.encryptedUrl = url;
    q.mediaType = MediaType::video;
    return q;
}

// A row whose direct link came from a page of an unknown site.
DownloadEntity pageRow() {
    // The row starts as downloading, so setting it to failed later is a real change of status.
    DownloadEntity row = makeRow(1, DownloadStatus::downloading, "https://cdn.example.net/old.mp4");
    row.sourceUrl = "https://blog.example.org/post/7";
    row.qualityLabel = "1080p";
    return row;
}

} // namespace

class LinkRefreshTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tiktokPostUrls_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("canonical");
        QTest::newRow("video") << "https://www.tiktok.com/@someone/video/7234567890123" << true;
        // The kind of post is matched without regard to case, www may be absent, a trailing slash
        // is allowed and five digits are enough for the id.
        QTest::newRow("photo, trailing slash") << "https://tiktok.com/@a.b/PHOTO/12345/" << true;
        QTest::newRow("profile") << "https://www.tiktok.com/@someone" << false;
        QTest::newRow("http") << "http://www.tiktok.com/@someone/video/7234567890123" << false;
        // Four digits are too few for an id, where the five of the photo row pass.
        QTest::newRow("short id") << "https://www.tiktok.com/@someone/video/1234" << false;
        // The host ends in "tiktok.com" with no dot before it, so a bare suffix comparison would
        // let it through.
        QTest::newRow("lookalike host") << "https://eviltiktok.com/@someone/video/7234567890123" << false;
    }
    void tiktokPostUrls() {
        QFETCH(QString, url);
        QFETCH(bool, canonical);
        QCOMPARE(isCanonicalTikTokPostUrl(url), canonical);
    }

    void labelsAndQualities() {
        QVERIFY(cdnRefreshLabelMatches(QStringLiteral("No watermark"), QStringLiteral("no watermark")));
        // Case is ignored but the whole label counts: containing the other label is not a match.
        QVERIFY(!cdnRefreshLabelMatches(QStringLiteral("No watermark"), QStringLiteral("HD no watermark")));
        QVERIFY(cdnRefreshLabelMatches(QStringLiteral("HD no watermark"), QStringLiteral("HD no watermark")));
        // A resolution label does not match even itself here; resolutions are compared by
        // matchCdnRefreshQuality below.
        QVERIFY(!cdnRefreshLabelMatches(QStringLiteral("1080p"), QStringLiteral("1080p")));
        DownloadEntity row = pageRow();
        const QList<Quality> qualities{video("720p", "a"), video("1080p60", "b"), video("2160p", "c")};
        // The row wants 1080p. "1080p60" has the same height and wins, although 720p stands first
        // in the list and 2160p is larger.
        QCOMPARE(matchCdnRefreshQuality(row, qualities)->encryptedUrl, QStringLiteral("b"));
        // With nothing but larger heights on offer the result is empty; a 1080p row is not moved
        // up to 1440p.
        QVERIFY(!matchCdnRefreshQuality(row, {video("1440p", "x"), video("2160p", "y")}));
    }

    void anExpiredLinkIsRefreshedOnceAndRetried() {
        NotifierFixture f({pageRow()});
        int extractions = 0;
        f.linkSources->extract = [&extractions](ExtractionRequest request) -> QCoro::Task<Result<VideoInfo>> {
            ++extractions;
            VideoInfo info;
            info.url = request.url;
            // The label equals the row's own 1080p, so this quality is the one whose link replaces
            // old.mp4.
            info.availableQualities.append(video("1080p", "https://cdn.example.net/fresh.mp4"));
            co_return Result<VideoInfo>::success(info);
        };
        f.create();
        f.store->setStatus(1, DownloadStatus::failed, storedFailure(DownloadErrorCode::accessDenied, kForbidden));
        QTRY_COMPARE_WITH_TIMEOUT(f.launcher->retried.size(), 1, 5000);
        QCOMPARE(f.store->find(1)->url, QStringLiteral("https://cdn.example.net/fresh.mp4"));
        KORVEL_COMPARE_ENUM(f.statusOf(1), DownloadStatus::downloading);
        // Spent: the next failure of the same kind is final.
        f.store->setStatus(1, DownloadStatus::failed, storedFailure(DownloadErrorCode::accessDenied, kForbidden));
        f.settle();
        // The second failure did not read the page again. settle() comes first so that a second
        // extraction would have had time to show in the count.
        QCOMPARE(extractions, 1);
        QVERIFY(f.effects->events.contains(QStringLiteral("failed 1 final")));
    }

    // The extraction hook changes the row's link while the refresh is waiting for its answer. The
    // refresh must notice that the link is no longer the one that failed and drop its own result,
    // or it would overwrite what the user just chose.
    void aRowChangedMeanwhileIsLeftAlone() {
        NotifierFixture f({pageRow()});
        NotifierFixture* fixture = &f;
        f.linkSources->extract = [fixture](ExtractionRequest) -> QCoro::Task<Result<VideoInfo>> {
            // The user retried the row by hand while the page was read again.
            fixture->store->find(1)->url = "https://cdn.example.net/user.mp4";
            VideoInfo info;
            // A single resolved link is given here instead of a list of qualities, so no label has
            // to match.
            info.resolvedMediaUrl = "https://cdn.example.net/fresh.mp4";
            co_return Result<VideoInfo>::success(info);
        };
        // The refresh still runs with this setting off, as the log line below shows.
        f.settings.autoRetryEnabled = false;
        f.create();
        f.store->setStatus(1, DownloadStatus::failed, storedFailure(DownloadErrorCode::accessDenied, kForbidden));
        QTRY_VERIFY_WITH_TIMEOUT(f.logLines.contains("CDN refresh #1: row changed while resolving; skipping stale update"),
                                 5000);
        QCOMPARE(f.store->find(1)->url, QStringLiteral("https://cdn.example.net/user.mp4"));
        QVERIFY(f.launcher->retried.isEmpty());
        // The recovery gave up: the failure is announced now.
        QTRY_COMPARE_WITH_TIMEOUT(f.announced.size(), 1, 5000);
    }

    void tiktokProfilesAndNonDirectLinksGiveUp() {
        DownloadEntity row = pageRow();
        row.downloadMethod = DownloadMethod::direct;
        // A profile has no post id, so this address fails isCanonicalTikTokPostUrl, as in the
        // "profile" row of the data above.
        row.sourceUrl = "https://www.tiktok.com/@someone";
        NotifierFixture f({row});
        int resolved = 0;
        f.linkSources->resolveTikTok = [&resolved](QString) -> QCoro::Task<Result<QList<ResolvedMediaItem>>> {
            ++resolved;
            co_return Result<QList<ResolvedMediaItem>>::success(QList<ResolvedMediaItem>());
        };
        f.settings.autoRetryEnabled = false;
        f.create();
        f.store->setStatus(1, DownloadStatus::failed, storedFailure(DownloadErrorCode::accessDenied, kForbidden));
        QTRY_VERIFY_WITH_TIMEOUT(
            f.logLines.contains("CDN refresh #1: TikTok source is not a post URL; skipping extractors"), 5000);
        // The resolver was not asked at all: the address is checked before any request is made.
        QCOMPARE(resolved, 0);
    }

    void tiktokResolverPicksTheMatchingItem() {
        DownloadEntity row = pageRow();
        row.downloadMethod = DownloadMethod::direct;
        row.sourceUrl = "https://www.tiktok.com/@someone/video/7234567890123";
        row.qualityLabel = "No watermark";
        NotifierFixture f({row});
        // Two of these items are traps for the wanted "No watermark". The first merely contains
        // the label, and the third has the exact label but is a jpg cover. The second is right,
        // which also shows that the upper-case "MP4" is accepted.
        const QList<ResolvedMediaItem> items{{1, "https://v.example/hd.mp4", "mp4", QStringLiteral("HD no watermark")},
                                             {2, "https://v.example/plain.mp4", "MP4", QStringLiteral("No watermark")},
                                             {3, "https://v.example/cover.jpg", "jpg", QStringLiteral("No watermark")}};
        f.linkSources->resolveTikTok = [items](QString) -> QCoro::Task<Result<QList<ResolvedMediaItem>>> {
            co_return Result<QList<ResolvedMediaItem>>::success(items);
        };
        f.create();
        f.store->setStatus(1, DownloadStatus::failed, storedFailure(DownloadErrorCode::accessDenied, kForbidden));
        QTRY_COMPARE_WITH_TIMEOUT(f.store->find(1)->url, QStringLiteral("https://v.example/plain.mp4"), 5000);
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT defined in a .cpp file has
// its meta-object code generated there.
KORVEL_TEST_CLASS(LinkRefreshTest);
#include "tst_link_refresh.moc"
