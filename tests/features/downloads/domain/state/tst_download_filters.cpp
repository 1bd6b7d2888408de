/*
 * Checks the functions that turn the full download list into what a tab shows: media kinds, tab
 * subsets, search, date ranges, filters, sorting and the counts beside them. The tests build small
 * lists with row and compare the resulting ids, so order counts as well as content. A
 * DownloadFilterContext carries the optional helpers of a filter run: the label translation, the
 * watch progress, the time and a search cache. The cache tests run the same query with and without
 * a cache, or after the list has changed, and expect answers that do not depend on it.
 */
#include "features/downloads/domain/state/download_filters.h"
#include "features/download_runtime/domain/runtime/download_group_ids.h"
#include "../download_ids.h"
#include "support/test_registry.h"

#include <QTest>
#include <QTimeZone>

using namespace korvel;

namespace {

// Fields not set here keep their defaults, so rows are equal in dates, uploader and platform
// unless a test says otherwise.
DownloadEntity row(qint64 id, const QString& filename, DownloadStatus status = DownloadStatus::completed) {
    DownloadEntity entity;
    entity.id = id;
    entity.filename = filename;
    entity.status = status;
    return entity;
}

using korvel::test::ids;

// Translates the label of the failed state and gives back any other key as it is.
QString germanLabels(const QString& key) {
    return key.endsWith(QLatin1String("failed")) ? QStringLiteral("Fehlgeschlagen") : key;
}

} // namespace

class DownloadFiltersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mediaKindByExtension() {
        // Upper case does not matter, and in `a.b.heic` the text after the last dot decides.
        QVERIFY(mediaKindOf(row(1, "Clip.MP4")) == MediaKind::video);
        QVERIFY(mediaKindOf(row(1, "song.opus")) == MediaKind::audio);
        QVERIFY(mediaKindOf(row(1, "a.b.heic")) == MediaKind::image);
        QVERIFY(!mediaKindOf(row(1, "README")).has_value());
    }

    // The kind follows the text after the last dot, lower-cased as Unicode
    // lowers it; a Kelvin sign lowers to a plain k.
    void mediaKindOfNames_data() {
        QTest::addColumn<QString>("filename");
        QTest::addColumn<int>("kind"); // -1 for none
        // Kinds are stored as ints so that -1 can stand for a name without one.
        QTest::newRow("upper case") << QStringLiteral("Clip.MKV") << int(MediaKind::video);
        QTest::newRow("longest extension") << QStringLiteral("photo.JPEG") << int(MediaKind::image);
        QTest::newRow("name is the extension") << QStringLiteral(".mp3") << int(MediaKind::audio);
        QTest::newRow("last dot counts") << QStringLiteral("clip.mp4.part") << -1;
        QTest::newRow("trailing dot") << QStringLiteral("clip.mp4.") << -1;
        QTest::newRow("no dot") << QStringLiteral("mp4") << -1;
        QTest::newRow("too long") << QStringLiteral("clip.mp4mp4") << -1;
        QTest::newRow("trailing space") << QStringLiteral("clip.mp4 ") << -1;
        // U+212A looks like a K and lowers to `k`, which makes this name end in `mkv`. A lowering
        // for ASCII letters alone would miss it.
        QTest::newRow("kelvin sign") << (QStringLiteral("clip.m") + QChar(0x212A) + QStringLiteral("v"))
                                     << int(MediaKind::video);
        // Lowering must not strip accents: `mpé` is not a known extension.
        QTest::newRow("accented") << (QStringLiteral("clip.mp") + QChar(0xE9)) << -1;
    }

    void mediaKindOfNames() {
        QFETCH(QString, filename);
        QFETCH(int, kind);
        const std::optional<MediaKind> found = mediaKindOf(row(1, filename));
        QCOMPARE(found ? int(*found) : -1, kind);
    }

    // Platforms that come and go between rows are counted and ordered as
    // they first appear, whatever the runs of equal ones.
    void platformCountsOverInterleavedRows() {
        QList<DownloadEntity> rows;
        // The list holds three youtube rows, two tiktok rows, a blank one and two names that are
        // no known platform. The blank row enters no platform count, which leaves the two unknown
        // ones.
        const QStringList names{"youtube", "youtube", "tiktok", "", "youtube", "somewhere", "elsewhere", "tiktok"};
        for (qsizetype i = 0; i < names.size(); ++i) {
            DownloadEntity entity = row(i + 1, "clip.mp4", i % 2 ? DownloadStatus::failed : DownloadStatus::completed);
            entity.platform = names[i];
            rows << entity;
        }
        const TabPlatforms platforms = platformsForTab(rows, FilterTab::all, {});
        QCOMPARE(platforms.counts.value(VideoPlatform::youtube), 3);
        QCOMPARE(platforms.counts.value(VideoPlatform::tiktok), 2);
        QCOMPARE(platforms.counts.value(VideoPlatform::unknown), 2);
        // Three kinds of platform are counted, but the order below lists four entries: it goes by
        // the stored names, so `somewhere` and `elsewhere` each bring an unknown of their own.
        QCOMPARE(platforms.counts.size(), 3);
        QVERIFY(platforms.order == (QList<VideoPlatform>{VideoPlatform::youtube, VideoPlatform::tiktok,
                                                         VideoPlatform::unknown, VideoPlatform::unknown}));
        FilterState filter;
        filter.selectedPlatform = VideoPlatform::youtube;
        const auto statuses = statusCountsForTab(rows, filter, {});
        // Rows at even positions are completed. The youtube rows are at 0, 1 and 4, so two are
        // completed and one has failed.
        QCOMPARE(statuses.value(DownloadStatus::completed), 2);
        QCOMPARE(statuses.value(DownloadStatus::failed), 1);
        // A state with no rows has no entry at all, not a zero.
        QCOMPARE(statuses.size(), 2);
        // A row without a platform is of an unknown one here.
        filter.selectedPlatform = VideoPlatform::unknown;
        // The blank row at 3 and `somewhere` at 5 have failed, `elsewhere` at 6 is completed. The
        // filter thus takes in the blank row that the platform counts leave out.
        QCOMPARE(statusCountsForTab(rows, filter, {}).value(DownloadStatus::failed), 2);
        QCOMPARE(statusCountsForTab(rows, filter, {}).value(DownloadStatus::completed), 1);
    }

    void fileWithoutExtensionShowsUnderAllAndPlaylistOnly() {
        DownloadEntity plain = row(1, "README");
        plain.playlistId = QStringLiteral("batch_42");
        for (const FilterTab tab : {FilterTab::video, FilterTab::audio, FilterTab::image})
            QVERIFY(tabSubset({plain}, tab, {}).isEmpty());
        QCOMPARE(tabSubset({plain}, FilterTab::all, {}).size(), 1);
        QCOMPARE(tabSubset({plain}, FilterTab::playlist, {}).size(), 1);
        // This row has no playlist id. It belongs to the playlist tab because its own id is in the
        // set given as the third argument.
        QCOMPARE(tabSubset({row(2, "x")}, FilterTab::playlist, {2}).size(), 1);
    }

    void searchMatchesStatusNameAndTranslatedLabel() {
        DownloadEntity failed = row(1, "a.mp4", DownloadStatus::failed);
        DownloadEntity done = row(2, "b.mp4");
        // The query is trimmed and compared without regard to case. The stored name of the state
        // matches even with no translation given.
        QVERIFY(matchesDownloadSearch(failed, QStringLiteral("  FAILED "), {}));
        QVERIFY(!matchesDownloadSearch(done, QStringLiteral("  FAILED "), {}));
        QVERIFY(matchesDownloadSearch(failed, QStringLiteral("fehlgeschlagen"), germanLabels));
        // A query of blanks alone counts as no query and lets every row through.
        QVERIFY(matchesDownloadSearch(done, QStringLiteral("   "), {}));
        done.userNote = QStringLiteral("Holiday");
        QVERIFY(matchesDownloadSearch(done, QStringLiteral("holi"), {}));
    }

    void dateRanges_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<int>("range");
        QTest::addColumn<bool>("contained");
        // Times without a zone are local, as the day borders must be: yesterday and today are days
        // of the user's calendar.
        const QDateTime now(QDate(2026, 3, 10), QTime(15, 0));
        const QDateTime midnight(QDate(2026, 3, 10), QTime(0, 0));
        QTest::newRow("23:59 yesterday in yesterday")
            << midnight.addSecs(-60) << int(DownloadDateRange::yesterday) << true;
        QTest::newRow("23:59 yesterday not today")
            << midnight.addSecs(-60) << int(DownloadDateRange::today) << false;
        // The first moment of yesterday belongs to it, so the lower border is included.
        QTest::newRow("24 h before midnight in yesterday")
            << midnight.addSecs(-24 * 3600) << int(DownloadDateRange::yesterday) << true;
        QTest::newRow("midnight in today") << midnight << int(DownloadDateRange::today) << true;
        // Exactly 168 hours before now still counts as inside.
        QTest::newRow("7 days back inside")
            << now.addSecs(-7 * 24 * 3600) << int(DownloadDateRange::last7Days) << true;
        QTest::newRow("8 days back outside") << now.addDays(-8) << int(DownloadDateRange::last7Days) << false;
        QTest::newRow("all time") << now.addYears(-20) << int(DownloadDateRange::allTime) << true;
    }
    void dateRanges() {
        QFETCH(QDateTime, time);
        QFETCH(int, range);
        QFETCH(bool, contained);
        // Must be the same moment as in the data function, whose times are reckoned from it.
        const QDateTime now(QDate(2026, 3, 10), QTime(15, 0));
        QCOMPARE(containsTimestamp(DownloadDateRange(range), fromDateTime(time), now), contained);
    }

    void filterAppliesEveryStepAndSorts() {
        DownloadEntity watched = row(1, "w.mp4");
        watched.isWatched = true;
        DownloadEntity watching = row(2, "p.mp4");
        DownloadEntity fresh = row(3, "f.mp4");
        DownloadEntity youtube = row(4, "y.mp4");
        youtube.platform = QStringLiteral("youtube");
        const QList rows{watched, watching, fresh, youtube};
        DownloadFilterContext context;
        // Only row 2 is partly watched. Row 1 gets 0.0 as well, so that it counts as watched must
        // come from its isWatched flag, not from the progress.
        context.watchFraction = [](const DownloadEntity& r) { return r.id == 2 ? 0.3 : 0.0; };
        context.now = QDateTime::currentDateTime();

        FilterState filter;
        filter.watchFilter = WatchFilter::watching;
        QCOMPARE(ids(filterDownloads(rows, filter, context)), QList<qint64>{2});
        filter.watchFilter = WatchFilter::unwatched;
        // Unwatched means neither the flag nor any progress, which leaves rows 3 and 4.
        QCOMPARE(ids(filterDownloads(rows, filter, context)), (QList<qint64>{3, 4}));
        filter.watchFilter = WatchFilter::watched;
        QCOMPARE(ids(filterDownloads(rows, filter, context)), QList<qint64>{1});
        // The filter object is used again, so the watch filter must be lifted first: together with
        // the platform it would leave nothing, as row 4 is not watched.
        filter.watchFilter = WatchFilter::all;
        filter.selectedPlatform = VideoPlatform::youtube;
        QCOMPARE(ids(filterDownloads(rows, filter, context)), QList<qint64>{4});
        QVERIFY(filter.hasActiveFilters());
    }

    void cachedSearchAndNameOrderFollowNewLists() {
        // The context holds a plain pointer to the cache, so the cache is declared first and
        // outlives it.
        DownloadSearchCache cache;
        DownloadFilterContext context;
        context.searchCache = &cache;
        FilterState filter;
        filter.sortOption = SortOption::nameAZ;
        QList<DownloadEntity> rows{row(1, "b.mp4"), row(2, "a.mp4"), row(3, "A.mp4"), row(4, "c.mp4")};
        rows[0].title = QStringLiteral("Élan");
        rows[1].title = QStringLiteral("élan");
        rows[2].title = QStringLiteral("Zebra");
        rows[3].title = QStringLiteral("Привет");
        // Folded names compare by code point; equal ones keep their list order.
        QCOMPARE(ids(filterDownloads(rows, filter, context)), (QList<qint64>{3, 1, 2, 4}));
        filter.searchQuery = QStringLiteral("ÉLAN");
        QCOMPARE(ids(filterDownloads(rows, filter, context)), (QList<qint64>{1, 2}));
        // A new list whose rows changed, at the same positions: the cache
        // folds the changed rows again.
        QList<DownloadEntity> next = rows;
        // Title and updatedAt change together, as the cache needs a sign that a row at the same
        // position is no longer the one it folded.
        next[1].title = QStringLiteral("привет");
        next[1].updatedAt = Instant(std::chrono::seconds(5));
        next[2].title = QStringLiteral("Élan again");
        next[2].updatedAt = Instant(std::chrono::seconds(5));
        // Row 2 no longer matches and row 3 now does. Folded texts kept from the first list would
        // give 1 and 2 again.
        QCOMPARE(ids(filterDownloads(next, filter, context)), (QList<qint64>{1, 3}));
        filter.searchQuery.clear();
        // `élan` sorts before `élan again`, its longer form. Rows 2 and 4 now fold to the same
        // name and keep their list order.
        QCOMPARE(ids(filterDownloads(next, filter, context)), (QList<qint64>{1, 3, 2, 4}));
        // The first list again still gives its own answers.
        filter.searchQuery = QStringLiteral("élan");
        // The cache last worked on the other list, so this fails if its entries are taken over by
        // position alone.
        QCOMPARE(ids(filterDownloads(rows, filter, context)), (QList<qint64>{1, 2}));
    }

    // Each row is a series of queries as typed one after another. A longer query can be answered
    // from the rows of a shorter one, while a step back needs rows that the longer one had
    // dropped.
    void keysFindWhatAFreshSearchFinds_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("german");
        QTest::newRow("narrowing, then back") << QStringList{"c", "cl", "cli", "clip 3", "clip", "cl", ""} << false;
        QTest::newRow("a query typed again") << QStringList{"3", "37", "3", "37", "377"} << false;
        // `faile` still matches the state's name but `failed x` no longer does, so a row that
        // matched by its state must drop out again when the query grows.
        QTest::newRow("a status word") << QStringList{"f", "fa", "fail", "faile", "failed x", "fail"} << false;
        // `fehl` is found in the titles `Fehler ...` as well as in the translated state, while
        // `fehlg` is found in the state alone.
        QTest::newRow("a translated status word") << QStringList{"fe", "fehl", "fehlg", "fe"} << true;
        // Comes back to `1` and `12` after many others, when their results may have been dropped
        // and must be found anew.
        QTest::newRow("more keys than are kept")
            << QStringList{"1", "12", "123", "1234", "2", "23", "3", "34", "4", "5", "1", "12"} << false;
    }
    void keysFindWhatAFreshSearchFinds() {
        QFETCH(QStringList, keys);
        QFETCH(bool, german);
        QList<DownloadEntity> list;
        for (int i = 0; i < 60; ++i) {
            // Every fourth row has failed, 15 of the 60. Titles change in steps of three, so title
            // and state do not go together.
            DownloadEntity r = row(i + 1, QStringLiteral("clip %1.mp4").arg(i * 37), i % 4 == 0 ? DownloadStatus::failed
                                                                                             : DownloadStatus::completed);
            r.title = i % 3 == 0 ? QStringLiteral("Clip %1").arg(i) : QStringLiteral("Fehler %1").arg(i * 123);
            // Falling times put the list newest first from the start.
            r.createdAt = Instant(std::chrono::seconds(1000 - i));
            list << r;
        }
        // One list object serves every key, so the cache can recognize it and reuse what it kept.
        const DownloadRecords rows(list);
        DownloadSearchCache cache;
        DownloadFilterContext cached;
        cached.searchCache = &cache;
        DownloadFilterContext fresh;
        if (german)
            cached.tr = fresh.tr = germanLabels;
        FilterState filter;
        for (const QString& key : keys) {
            filter.searchQuery = key;
            QCOMPARE(ids(filterDownloads(rows, filter, cached)), ids(filterDownloads(rows, filter, fresh)));
        }
        // Another language: the status labels a query found go with it.
        filter.searchQuery = QStringLiteral("fehlgeschlagen");
        cached.tr = germanLabels;
        // The 15 failed rows match by their translated label. No title contains the whole word.
        QCOMPARE(ids(filterDownloads(rows, filter, cached)).size(), 15);
        // Rows and query stay the same and only the translation goes. Results kept by query text
        // alone would wrongly give 15 again.
        cached.tr = {};
        QCOMPARE(ids(filterDownloads(rows, filter, cached)).size(), 0);
    }

    // Long enough for the first search to fold and scan its rows in
    // several stretches side by side: the same rows, in the same order, as
    // one pass on one thread finds, a download listed twice included, and
    // rows changed between two keys are folded again.
    void longListsFindWhatOnePassFinds() {
        QList<DownloadEntity> list;
        for (int i = 0; i < 30'000; ++i) {
            DownloadEntity r = row(i + 1, QStringLiteral("clip %1.mp4").arg(i));
            r.title = i % 5 == 0 ? QStringLiteral("Élan %1").arg(i) : QStringLiteral("Clip %1").arg(i * 7);
            r.createdAt = Instant(std::chrono::seconds(100'000 - i));
            list << r;
        }
        // Row 4 now stands in the list twice, at positions 3 and 20000, far enough apart to fall
        // into different stretches. The rows after it move down by one, which makes 30001 in all.
        list.insert(20'000, list[3]);
        DownloadSearchCache cache;
        DownloadFilterContext cached;
        cached.searchCache = &cache;
        const DownloadFilterContext fresh;
        FilterState filter;
        // A failed check returns from this lambda alone, not from the test function. The test is
        // still marked as failed, but the next call of `same` runs.
        const auto same = [&](const DownloadRecords& rows, const QStringList& keys) {
            for (const QString& key : keys) {
                filter.searchQuery = key;
                const QList<qint64> found = ids(filterDownloads(rows, filter, cached));
                QCOMPARE(found, ids(filterDownloads(rows, filter, fresh)));
                // Two empty results would be equal too, so every key must find something. The one
                // exception is a number above any in the list.
                QVERIFY2(!found.isEmpty() || key.endsWith(QLatin1String("77777")), qPrintable(key));
            }
        };
        const DownloadRecords rows(list);
        // The keys grow, turn to another word, change case and return to the first, so both reused
        // and new searches are compared.
        same(rows, {"3", "37", "élan", "ÉLAN 2", "élan 77777", "3"});
        QList<DownloadEntity> changed = list;
        // One row near the start, one in the middle, the one right after the inserted double and
        // the very last. Rows off by one after the double would show here.
        for (const int at : {1, 9'000, 20'001, 30'000}) {
            changed[at].title = QStringLiteral("Renamed élan %1").arg(at);
            changed[at].updatedAt = Instant(std::chrono::seconds(7));
        }
        // Uses the cache filled by the first list. `renamed` is found only if the four changed
        // rows have been folded again.
        same(DownloadRecords(changed), {"renamed", "élan", "3", "37"});
    }

    void keptInPlaceRowsAreTheListItself() {
        const DownloadRecords rows{row(1, "a.mp4"), row(2, "b.mp4")};
        FilterState filter;
        filter.sortOption = SortOption::dateOldest;
        DownloadFilterContext context;
        // Nothing is filtered out and the equal dates leave the order as it is, so the result
        // shares the storage of the input and no copy is made.
        QVERIFY(filterDownloads(rows, filter, context).isSharedWith(rows));
        // Sorting by name backwards does move rows, so here a list of its own is needed.
        filter.sortOption = SortOption::nameZA;
        QCOMPARE(ids(filterDownloads(rows, filter, context)), (QList<qint64>{2, 1}));
    }

    void dateNewestPutsQueuePositionsFirst() {
        DownloadEntity positioned = row(1, "a.mp4", DownloadStatus::queued);
        positioned.queuePosition = 1;
        positioned.createdAt = Instant(std::chrono::seconds(10));
        DownloadEntity newer = row(2, "b.mp4");
        newer.createdAt = Instant(std::chrono::seconds(99));
        DownloadEntity older = row(3, "c.mp4");
        older.createdAt = Instant(std::chrono::seconds(5));
        DownloadRecords rows{older, newer, positioned};
        sortDownloads(rows, SortOption::dateNewest);
        // Row 1 leads by its queue position although row 2 is newer. The rows without a position
        // follow by date, 99 before 5.
        QCOMPARE(ids(rows), (QList<qint64>{1, 2, 3}));
        // Starts from the order just made, so a sort that is not stable could be seen here.
        sortDownloads(rows, SortOption::uploaderAZ); // all blank: stable
        QCOMPARE(ids(rows), (QList<qint64>{1, 2, 3}));
    }

    void playlistCounts() {
        // No rows, one user playlist: only the all tab, but one playlist group.
        const auto empty = downloadCounts({}, {{}, {QStringLiteral("user_1")}, std::nullopt});
        // A user playlist counts as a group even while it has no rows. The playlist tab is still
        // not offered, so a count above zero does not by itself bring a tab.
        QCOMPARE(empty.value(FilterTab::playlist), 1);
        QVERIFY(availableTabs({}, empty) == QList<FilterTab>{FilterTab::all});

        // An active session and the rows of its batch are one group; a source
        // selection counts as its playlist.
        DownloadEntity a = row(1, "a.mp4"), b = row(2, "b.mp3"), c = row(3, "c.mp4");
        a.playlistId = b.playlistId = QStringLiteral("batch_7");
        c.playlistId = QStringLiteral("yt_PL1__sel_0123456789abcdef");
        DownloadEntity d = row(4, "d.png");
        d.playlistId = QStringLiteral("yt_PL1");
        const auto counts = downloadCounts({a, b, c, d}, {{}, {}, QStringLiteral("batch_7")});
        // Rows a and b share `batch_7`, which is also the active session, and make one group. Row
        // c's id drops its `__sel_` ending and becomes `yt_PL1`, the id of d, which makes the
        // second.
        QCOMPARE(counts.value(FilterTab::playlist), 2);
        QCOMPARE(counts.value(FilterTab::video), 2);
        QVERIFY(availableTabs({a, b, c, d}, counts) ==
                (QList<FilterTab>{FilterTab::all, FilterTab::video, FilterTab::audio, FilterTab::image,
                                  FilterTab::playlist}));
    }

    void groupIds() {
        // Blanks around the id are ignored. The next line shows that something must stand before
        // `__sel_`, as an id without its source names no playlist.
        QVERIFY(DownloadGroupIds::isSourceExecutionGroupId(QStringLiteral(" x__sel_0123456789abcdef ")));
        QVERIFY(!DownloadGroupIds::isSourceExecutionGroupId(QStringLiteral("__sel_0123456789abcdef")));
        // The prefix alone is not enough; an id has to follow it.
        QVERIFY(!DownloadGroupIds::isYouTubeSourcePlaylistId(QStringLiteral("yt_")));
        // An id of another kind comes back unchanged except for the trimmed blanks.
        QCOMPARE(DownloadGroupIds::canonicalYouTubeSourcePlaylistId(QStringLiteral(" batch_1 ")),
                 QStringLiteral("batch_1"));
    }

    void platformAndStatusCountsOfTheTab() {
        DownloadEntity a = row(1, "a.mp4"), b = row(2, "b.mp4", DownloadStatus::failed), c = row(3, "c.mp3");
        a.platform = QStringLiteral("youtube");
        b.platform = QStringLiteral("somewhere");
        c.platform = QStringLiteral("tiktok");
        const QList rows{a, b, c};
        const auto platforms = platformsForTab(rows, FilterTab::video, {}).counts;
        QCOMPARE(platforms.value(VideoPlatform::youtube), 1);
        QCOMPARE(platforms.value(VideoPlatform::unknown), 1);
        // Row c is audio and so is not in the video tab. value gives 0 for a platform without an
        // entry.
        QCOMPARE(platforms.value(VideoPlatform::tiktok), 0);
        QVERIFY(
            platformsForTab(rows, FilterTab::all, {}).order ==
            (QList<VideoPlatform>{VideoPlatform::youtube, VideoPlatform::unknown, VideoPlatform::tiktok}));
        FilterState filter;
        filter.selectedPlatform = VideoPlatform::unknown;
        // The search text matches no row, yet the failed row is still counted below: status counts
        // follow the platform filter and leave the search aside.
        filter.searchQuery = QStringLiteral("nothing matches this");
        const auto statuses = statusCountsForTab(rows, filter, {});
        QCOMPARE(statuses.value(DownloadStatus::failed), 1);
        QCOMPARE(statuses.size(), 1);
    }
};

// The .moc include has to follow the class, because a class with Q_OBJECT in a source file gets
// its meta-object code from there.
KORVEL_TEST_CLASS(DownloadFiltersTest);
#include "tst_download_filters.moc"
