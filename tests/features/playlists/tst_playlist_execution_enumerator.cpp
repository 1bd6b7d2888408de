/*
 * Checks how a playlist session becomes an ordered list of seeds plus a count of warnings. Some
 * tests hand ready-made entries and a signed-in flag to the static enumerateFull; the others run
 * enumerate through injected coroutines, a listing fetcher and in one test a session probe as
 * well. Results are flattened by idsOf, so a single string list shows membership, order and
 * availability together. The fakes record their calls in locals of the test, which lets a test
 * assert that a listing or a probe was not needed.
 */
#include "core/errors/app_exception.h"
#include "features/playlists/data/playlist_execution_enumerator.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The leading space in the title and the blank thumbnail are deliberate input:
// seedsCarryWhatTheirRowNeeds expects the title trimmed and the thumbnail treated as absent.
// Changing either here weakens that test without failing it.
PlaylistVideo entry(const QString& id, const QString& availability = {})
{
    PlaylistVideo video;
    video.id = id;
    video.title = QStringLiteral(" Title ") + id;
    video.url = QStringLiteral("https://www.youtube.com/watch?v=") + id;
    video.channel = QStringLiteral("Channel");
    video.thumbnail = QStringLiteral("  ");
    // An empty argument leaves availability at its default instead of storing an empty string, so
    // plain entries look like a listing that said nothing about availability.
    if (!availability.isEmpty())
        video.availability = availability;
    return video;
}

// With no reportedTotal there is nothing to compare the listing against, so the warnings in such a
// row come from the entries alone.
PlaylistExecutionSession wholePlaylist(std::optional<qint64> reportedTotal = {}, QStringList excluded = {})
{
    PlaylistExecutionSession session;
    session.id = QStringLiteral("e1");
    session.sourceUrl = QStringLiteral("https://www.youtube.com/playlist?list=PL1");
    session.selectionMode = PlaylistExecutionSelectionMode::entirePlaylist;
    session.reportedTotal = reportedTotal;
    session.excludedVideoIds = std::move(excluded);
    return session;
}

QStringList idsOf(const PlaylistEnumerationResult& result)
{
    QStringList ids;
    // An unavailable seed gets "!" after its id, so a restricted entry p that was moved to the end
    // reads "p!".
    for (const PlaylistExecutionItemSeed& seed : result.seeds)
        ids << seed.videoId + (seed.unavailable ? QStringLiteral("!") : QString());
    return ids;
}

} // namespace

// Q_OBJECT inside a .cpp file needs the generated .moc included at the end of that same file;
// without it the slots have no meta-object code and the build fails.
class PlaylistExecutionEnumeratorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls the _data slot first and then runs the slot of the same name once per row, so
    // the two names must stay in step.
    void aFullListingBecomesSeeds_data()
    {
        QTest::addColumn<QList<PlaylistVideo>>("entries");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<std::optional<qint64>>("reported");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<qint64>("warnings");
        const QString longId(128, QLatin1Char('a'));
        // The blank id and the second "a" give the two warnings. "ex" is on the exclusion list
        // that the test passes for every row, and it disappears without a warning.
        QTest::newRow("bad, repeated and excluded ids")
            << QList<PlaylistVideo>{entry(QStringLiteral("a")), entry(QStringLiteral(" ")), entry(QStringLiteral("a")),
                                    entry(QStringLiteral("ex")), entry(QStringLiteral("b"))}
            << false << std::optional<qint64>() << QStringList{QStringLiteral("a"), QStringLiteral("b")} << qint64(2);
        // The length limit is inclusive: 128 characters still make a seed, while 129 characters
        // and "a.b" are dropped with one warning apiece.
        QTest::newRow("128 characters pass, 129 or a dot do not")
            << QList<PlaylistVideo>{entry(longId), entry(longId + QLatin1Char('a')), entry(QStringLiteral("a.b"))}
            << false << std::optional<qint64>() << QStringList{longId} << qint64(2);
        // " Removed " must match despite its padding and capital letter. Gone entries become seeds
        // only beside an available one, as seedsCarryWhatTheirRowNeeds shows; here none is
        // available, so the result is empty with two warnings.
        QTest::newRow("nothing available: no seed, every gone entry warned")
            << QList<PlaylistVideo>{entry(QStringLiteral("a"), QStringLiteral("unavailable")),
                                    entry(QStringLiteral("b"), QStringLiteral(" Removed "))}
            << true << std::optional<qint64>() << QStringList{} << qint64(2);
        // "unlisted" does not count as restricted, so u keeps its place after a. Only p moves
        // behind them, is marked unavailable and adds the single warning.
        QTest::newRow("signed out: restricted entries go last")
            << QList<PlaylistVideo>{entry(QStringLiteral("p"), QStringLiteral(" Premium_Only ")), entry(QStringLiteral("a")),
                                    entry(QStringLiteral("u"), QStringLiteral("unlisted"))}
            << false << std::optional<qint64>() << QStringList{QStringLiteral("a"), QStringLiteral("u"), QStringLiteral("p!")}
            << qint64(1);
        QTest::newRow("signed in: restricted entries keep their place")
            << QList<PlaylistVideo>{entry(QStringLiteral("p"), QStringLiteral("premium_only")), entry(QStringLiteral("a"))}
            << true << std::optional<qint64>() << QStringList{QStringLiteral("p"), QStringLiteral("a")} << qint64(0);
        QList<PlaylistVideo> seven;
        for (int i = 0; i < 7; ++i)
            seven << entry(QStringLiteral("v%1").arg(i));
        QStringList sevenIds;
        for (const PlaylistVideo& video : seven)
            sevenIds << video.id;
        // The gap to the reported total is counted as warnings in both directions: 10 reported
        // against 7 listed gives 3, and 2 against 7 gives 5 in the next row. No seed is added or
        // cut to match the total.
        QTest::newRow("three short of the reported total") << seven << false << std::optional<qint64>(10) << sevenIds
                                                           << qint64(3);
        QTest::newRow("five beyond the reported total") << seven << false << std::optional<qint64>(2) << sevenIds
                                                        << qint64(5);
    }
    void aFullListingBecomesSeeds()
    {
        QFETCH(QList<PlaylistVideo>, entries);
        QFETCH(bool, signedIn);
        QFETCH(std::optional<qint64>, reported);
        const PlaylistEnumerationResult result = PlaylistExecutionEnumerator::enumerateFull(
            wholePlaylist(reported, {QStringLiteral("ex")}), entries, signedIn);
        QTEST(idsOf(result), "ids");
        QTEST(result.warningCount, "warnings");
        // Positions must be numbered from zero without gaps after dropping and reordering. In the
        // signed-out row a, u and p get 0, 1 and 2, although p was listed first.
        for (qsizetype i = 0; i < result.seeds.size(); ++i)
            QCOMPARE(result.seeds[i].position, i);
    }

    void seedsCarryWhatTheirRowNeeds()
    {
        const PlaylistEnumerationResult result = PlaylistExecutionEnumerator::enumerateFull(
            wholePlaylist(), {entry(QStringLiteral("a")), entry(QStringLiteral("gone"), QStringLiteral("removed"))}, false);
        QCOMPARE(result.seeds.size(), 2);
        // An available seed carries its details as JSON and leaves its own title unset. The blank
        // thumbnail is left out of the JSON altogether.
        const PlaylistExecutionItemSeed& available = result.seeds[0];
        QCOMPARE(available.canonicalUrl, QStringLiteral("https://www.youtube.com/watch?v=a"));
        QCOMPARE(available.flatMetadataJson, QStringLiteral("{\"title\":\"Title a\",\"author\":\"Channel\"}"));
        QVERIFY(!available.title);
        // A gone seed works the other way round: title and author sit in its own fields and there
        // is no JSON.
        const PlaylistExecutionItemSeed& gone = result.seeds[1];
        QVERIFY(gone.unavailable);
        QCOMPARE(gone.title, QStringLiteral("Title gone"));
        QCOMPARE(gone.author, QStringLiteral("Channel"));
        QVERIFY(!gone.thumbnail);
        QVERIFY(!gone.flatMetadataJson);
    }

    void pickedIdsNeedNoListing()
    {
        int listings = 0;
        // The closure holds the reference to listings, not the coroutine frame, so the enumerator
        // must outlive the task that waitTask drives.
        PlaylistExecutionEnumerator enumerator([&listings](QString, int, int) -> QCoro::Task<Result<PlaylistListing>> {
            ++listings;
            co_return Result<PlaylistListing>::failure(PlainException(QStringLiteral("no")));
        });
        PlaylistExecutionSession session;
        // " a " equals "a" once trimmed and the empty id is unusable, which makes two warnings.
        // The exclusion of "a" below has no effect on ids that were picked by hand.
        session.selectedVideoIds = {QStringLiteral("a"), QStringLiteral(" a "), QString(), QStringLiteral("b")};
        session.excludedVideoIds = {QStringLiteral("a")};
        const PlaylistEnumerationResult result = waitTask(enumerator.enumerate(session));
        QCOMPARE(idsOf(result), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(result.warningCount, 2);
        QCOMPARE(listings, 0);
    }

    void aListingAsksTheSessionProbeOnlyForRestrictedEntries_data()
    {
        QTest::addColumn<QString>("availability");
        QTest::addColumn<int>("probeAnswer"); // 1 signed in, 0 signed out, -1 the probe fails
        QTest::addColumn<int>("probes");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("nothing restricted") << "public" << 1 << 0 << QStringList{QStringLiteral("r"), QStringLiteral("a")};
        QTest::newRow("signed in") << "needs_auth" << 1 << 1 << QStringList{QStringLiteral("r"), QStringLiteral("a")};
        QTest::newRow("signed out") << "needs_auth" << 0 << 1 << QStringList{QStringLiteral("a"), QStringLiteral("r!")};
        QTest::newRow("a failing probe is signed out")
            << "needs_auth" << -1 << 1 << QStringList{QStringLiteral("a"), QStringLiteral("r!")};
    }
    void aListingAsksTheSessionProbeOnlyForRestrictedEntries()
    {
        QFETCH(QString, availability);
        QFETCH(int, probeAnswer);
        QList<int> ranges;
        const QList<PlaylistVideo> listed{entry(QStringLiteral("r"), availability), entry(QStringLiteral("a"))};
        int probes = 0;
        PlaylistExecutionEnumerator enumerator(
            [&ranges, listed](QString url, int start, int end) -> QCoro::Task<Result<PlaylistListing>> {
                // Both bounds of a request are appended, so comparing with {0, 1000} at the end
                // also proves that the listing was fetched exactly once.
                ranges << start << end;
                if (!url.contains(QStringLiteral("PL1")))
                    throw std::logic_error("wrong url");
                co_return Result<PlaylistListing>::success({PlaylistInfo{}, listed});
            },
            [&probes, probeAnswer](QString) -> QCoro::Task<bool> {
                ++probes;
                // The exception has to be absorbed by the enumerator and read as signed out; if it
                // escaped, waitTask would not deliver a result to compare.
                if (probeAnswer < 0)
                    throw std::runtime_error("no cookies");
                co_return probeAnswer == 1;
            });
        const PlaylistEnumerationResult result = waitTask(enumerator.enumerate(wholePlaylist()));
        QTEST(idsOf(result), "ids");
        QTEST(probes, "probes");
        QCOMPARE(ranges, (QList<int>{0, 1000}));
    }

    void aFailedListingFailsTheEnumeration()
    {
        PlaylistExecutionEnumerator enumerator([](QString, int, int) -> QCoro::Task<Result<PlaylistListing>> {
            co_return Result<PlaylistListing>::failure(PlainException(QStringLiteral("Playlist fetch failed: 403")));
        });
        const std::exception_ptr error = failureOf(enumerator.enumerate(wholePlaylist()));
        QVERIFY(error);
        // The message of the failed listing must survive unchanged behind the "Exception: "
        // prefix.
        QCOMPARE(errorText(error), QStringLiteral("Exception: Playlist fetch failed: 403"));
    }
};

KORVEL_TEST_CLASS(PlaylistExecutionEnumeratorTest);
#include "tst_playlist_execution_enumerator.moc"
