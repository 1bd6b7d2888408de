/*
 * Checks a download history query as a plain value: what goes into its fingerprint, which
 * projection and count it relies on, and what a step from one revision to the next does to it. Qt
 * Test runs the private slots, and a slot with a _data partner runs once for each row that partner
 * adds. Rows start from a default query or from sorted(), so each names just what it changes.
 */
#include "features/download_list/domain/history/download_history_page.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {
DownloadHistoryQuery sorted(const QString& sort, const QString& tab = QStringLiteral("all"))
{
    DownloadHistoryQuery q;
    q.sortOption = sort;
    q.tab = tab;
    return q;
}
using Rev = DownloadHistoryRevision;
using Impact = DownloadHistoryRevisionImpact;
} // namespace

class DownloadHistoryQueryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The search text is trimmed and the status names may come in another order, while the cursor
    // leaves no trace in the fingerprint. Case still counts, so Cats and cats stay apart.
    void fingerprintIgnoresCursorOrderAndOuterBlanks()
    {
        DownloadHistoryQuery a;
        a.searchQuery = QStringLiteral("  Cats ");
        a.statusNames = {QStringLiteral("failed"), QStringLiteral("completed"), QStringLiteral("paused")};
        DownloadHistoryQuery b = a;
        b.searchQuery = QStringLiteral("Cats");
        b.statusNames = {QStringLiteral("paused"), QStringLiteral("completed"), QStringLiteral("failed")};
        b.cursor = DownloadHistoryCursor{QStringLiteral("download:1"), Instant{}, {}, {}, {}, {}};
        QCOMPARE(a.fingerprint(), b.fingerprint());
        DownloadHistoryQuery c = b;
        c.searchQuery = QStringLiteral("cats");
        QVERIFY(c.fingerprint() != b.fingerprint());
        // This pins the written form as well: the default sort option sits next to last, so
        // reordering the fields would change the fingerprint.
        QVERIFY(a.fingerprint().endsWith(QStringLiteral(",\"dateNewest\",60]")));
    }

    void projectionFlags_data()
    {
        QTest::addColumn<DownloadHistoryQuery>("query");
        QTest::addColumn<bool>("bounded");
        QTest::addColumn<bool>("countOnMetadata");
        DownloadHistoryQuery blankPlatform;
        blankPlatform.platform = QStringLiteral("   ");
        DownloadHistoryQuery status;
        status.statusNames = {QStringLiteral("paused")};
        QTest::newRow("default") << DownloadHistoryQuery() << true << false;
        QTest::newRow("blank platform") << blankPlatform << true << false;
        QTest::newRow("oldest") << sorted(QStringLiteral("dateOldest")) << false << false;
        QTest::newRow("name") << sorted(QStringLiteral("nameAZ")) << false << true;
        QTest::newRow("video") << sorted(QStringLiteral("dateNewest"), QStringLiteral("video")) << false << true;
        // A status filter is enough to leave the bounded projection, yet the count still needs no
        // metadata.
        QTest::newRow("status filter alone") << status << false << false;
    }
    void projectionFlags()
    {
        QFETCH(DownloadHistoryQuery, query);
        QFETCH(bool, bounded);
        QFETCH(bool, countOnMetadata);
        QCOMPARE(query.usesBoundedHomeProjection(), bounded);
        QCOMPARE(query.countDependsOnMetadata(), countOnMetadata);
    }

    void revisionImpact_data()
    {
        QTest::addColumn<DownloadHistoryQuery>("query");
        QTest::addColumn<Rev>("next");
        QTest::addColumn<int>("impact");
        QTest::addColumn<bool>("countInvalidated");
        // One field is set in each revision, so a row shows the effect of a single kind of change
        // measured from an all-zero revision.
        const Rev lifecycle{0, 1, 0};
        const Rev metadata{0, 0, 1};
        const Rev membership{1, 0, 0};
        QTest::newRow("unchanged") << DownloadHistoryQuery() << Rev{} << int(Impact::none) << false;
        QTest::newRow("home lifecycle") << DownloadHistoryQuery() << lifecycle << int(Impact::invalidate) << true;
        QTest::newRow("video lifecycle") << sorted(QStringLiteral("dateNewest"), QStringLiteral("video")) << lifecycle
                                         << int(Impact::patchLifecycle) << false;
        // The lifecycle step that only patches the video tab sorted by date invalidates it when
        // sorted by status, since a new status can move a row. The count holds in both cases.
        QTest::newRow("video by status lifecycle") << sorted(QStringLiteral("status"), QStringLiteral("video")) << lifecycle
                                                   << int(Impact::invalidate) << false;
        QTest::newRow("oldest metadata") << sorted(QStringLiteral("dateOldest")) << metadata << int(Impact::invalidate) << false;
        QTest::newRow("oldest lifecycle") << sorted(QStringLiteral("dateOldest")) << lifecycle << int(Impact::patchLifecycle) << false;
        // Order and count both hang on metadata here, in line with the countOnMetadata flag of the
        // name row above. Sorted by oldest date, the same step leaves the count valid.
        QTest::newRow("name metadata") << sorted(QStringLiteral("nameAZ")) << metadata << int(Impact::invalidate) << true;
        QTest::newRow("oldest membership") << sorted(QStringLiteral("dateOldest")) << membership << int(Impact::invalidate) << true;
    }
    void revisionImpact()
    {
        QFETCH(DownloadHistoryQuery, query);
        QFETCH(Rev, next);
        QFETCH(int, impact);
        QFETCH(bool, countInvalidated);
        QCOMPARE(int(query.revisionImpact(Rev{}, next)), impact);
        QCOMPARE(query.countInvalidatedBy(Rev{}, next), countInvalidated);
    }

    // A summary with nothing set has no progress. The ratio is capped, so 150 of 100 bytes gives
    // 1.0 and not 1.5, while 25 of 100 gives 0.25.
    void transferProgress()
    {
        DownloadHistoryEntrySummary summary;
        QVERIFY(!summary.transferProgress());
        summary.totalBytes = 100;
        summary.downloadedBytes = 150;
        QCOMPARE(*summary.transferProgress(), 1.0);
        summary.downloadedBytes = 25;
        QCOMPARE(*summary.transferProgress(), 0.25);
    }

    void copyWithKeepsFiltersAndSetsCursor()
    {
        DownloadHistoryQuery q = sorted(QStringLiteral("nameZA"), QStringLiteral("audio"));
        const DownloadHistoryCursor cursor{QStringLiteral("download:00000000000000000007"), {}, QStringLiteral("b"), {}, {}, {}};
        const DownloadHistoryQuery next = q.copyWith(cursor);
        QCOMPARE(next.cursor, std::optional(cursor));
        QVERIFY(next.sameFilters(q));
        // A null cursor alone means keep the present one, as the next check shows, so dropping it
        // takes the second argument.
        QVERIFY(!next.copyWith(std::nullopt, true).cursor);
        QCOMPARE(next.copyWith(std::nullopt).cursor, std::optional(cursor));
    }
};

// The .moc include below is needed because a Q_OBJECT class defined in a .cpp file gets its
// meta-object code from there.
KORVEL_TEST_CLASS(DownloadHistoryQueryTest);
#include "tst_download_history_query.moc"
