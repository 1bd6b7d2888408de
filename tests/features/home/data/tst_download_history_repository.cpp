/*
 * Checks the history repository against a real SQLite file: paging, grouping, search, sorting,
 * count caching, stale cursors, refresh and the revision watch. A typical test inserts rows
 * through its own HistoryFixture, loads a page for a query and compares keys built by ordinaryKey
 * or written out as text. Those keys rely on a fresh database per test, where the first inserted
 * download has id 1. Later pages are requested by copying the query with the previous page's
 * nextCursor.
 */
#include "history_fixture.h"

#include "features/home/data/download_history_sql.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
DownloadHistoryQuery sortedBy(const QString& sort)
{
    DownloadHistoryQuery q;
    q.sortOption = sort;
    return q;
}

DownloadHistoryQuery searching(const QString& text)
{
    DownloadHistoryQuery q;
    q.searchQuery = text;
    return q;
}

QString ordinaryKey(qint64 id)
{
    // Padding to 20 digits makes text order equal id order, so id 9 sorts before id 10; the
    // largest qint64 has 19 digits and still fits.
    return QStringLiteral("download:%1").arg(id, 20, 10, QLatin1Char('0'));
}
} // namespace

class DownloadHistoryRepositoryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The two cases sit on either side of the page limit: 60 rows fill one page exactly and must
    // not promise another, while 61 leave one row over.
    void pagesBySixtyWithKeysetCursor_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("hasMore");
        QTest::newRow("61 rows") << 61 << true;
        QTest::newRow("60 rows") << 60 << false;
    }
    void pagesBySixtyWithKeysetCursor()
    {
        QFETCH(int, rows);
        QFETCH(bool, hasMore);
        HistoryFixture f;
        f.insertMany(rows);
        // Oldest first matches insertion order here, so ids 1 to 60 form the first page and id 61
        // the second.
        const DownloadHistoryQuery query = sortedBy(QStringLiteral("dateOldest"));
        const DownloadHistoryPage first = f.page(query);
        QCOMPARE(first.entries.size(), 60);
        QCOMPARE(first.hasMore, hasMore);
        // A cursor is present exactly when more rows follow, which is why the 60-row case has to
        // return before the cursor is read.
        QCOMPARE(first.nextCursor.has_value(), hasMore);
        QCOMPARE(first.matchingCount, std::optional<qint64>(rows));
        QCOMPARE(first.entries.front().entryKey, ordinaryKey(1));
        QCOMPARE(first.entries.front().representative->title, std::optional(QStringLiteral("Title 0")));
        if (!hasMore)
            return;
        QCOMPARE(first.nextCursor->entryKey, ordinaryKey(60));
        // Passing false skips the count, so matchingCount is expected to be absent instead of
        // zero.
        const DownloadHistoryPage second = f.page(query.copyWith(first.nextCursor), false);
        QCOMPARE(f.keys(second), QStringList{ordinaryKey(61)});
        QVERIFY(!second.hasMore);
        QVERIFY(!second.matchingCount);
    }

    void emptyHistoryCarriesRevisionAndZeroCount()
    {
        HistoryFixture f;
        const DownloadHistoryPage page = f.page(DownloadHistoryQuery());
        QVERIFY(page.entries.isEmpty());
        QCOMPARE(page.matchingCount, std::optional<qint64>(0));
        // Nothing writes between the two reads, so the revision carried by the page must equal one
        // read on its own.
        QCOMPARE(page.revision, waitTask(f.repository->readRevision()));
    }

    void boundedHomeShowsUnfinishedAndHundredFinished()
    {
        HistoryFixture f;
        f.insertMany(150);
        // These three get ids 151 to 153 and are older than the finished rows, so they would be
        // cut off if the limit of 100 applied to them as well.
        f.insertMany(3, 1'500'000'000, QStringLiteral("downloading"));
        DownloadHistoryQuery query;
        DownloadHistoryPage page = f.page(query);
        // 100 of the 150 finished rows plus 3 unfinished ones make 103, which arrives as pages of
        // 60 and 43.
        QCOMPARE(page.matchingCount, std::optional<qint64>(103));
        int total = int(page.entries.size());
        QStringList keys = f.keys(page);
        while (page.hasMore) {
            page = f.page(query.copyWith(page.nextCursor), false);
            total += int(page.entries.size());
            keys << f.keys(page);
        }
        QCOMPARE(total, 103);
        // Newest first gives ids 150 down to 51, then 153, 152 and 151, so the oldest unfinished
        // row comes last.
        QCOMPARE(keys.last(), ordinaryKey(151));
        // The set drops duplicates; an equal size proves that no row was repeated across the page
        // boundary.
        QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), 103);
    }

    void boundedHomeReadsTheOrdinaryIndex()
    {
        HistoryFixture f;
        f.insertMany(10);
        for (const DownloadHistoryQuery& query : {DownloadHistoryQuery(), sortedBy(QStringLiteral("dateOldest"))}) {
            SqlArgs vars;
            // The call is handed vars to collect the bound arguments, which must go along with the
            // SQL text when it is run.
            const QString sql = DownloadHistorySql::candidates(query, vars);
            // The inputs are parameters and not captures because a coroutine copies its parameters
            // into its own frame, where they stay valid across the co_await whatever happens to
            // the lambda object.
            const QString plan = waitTask([](std::shared_ptr<AppDatabase> db, QString text, SqlArgs args) -> QCoro::Task<QString> {
                auto job = [text, args](DatabaseSession& s) {
                    // SQLite returns one row per plan step and describes the step in the detail
                    // column, so the lines are joined and searched as one text.
                    QStringList lines;
                    for (const SqlRow& row : s.connection().select(QStringLiteral("EXPLAIN QUERY PLAN ") + text, args))
                        lines << row[QStringLiteral("detail")].toText();
                    return lines.join(QLatin1Char('\n'));
                };
                co_return co_await db->run(std::move(job));
            }(f.db, sql, vars));
            // This ties the test to the index name as well as to the query; renaming the index in
            // the schema means changing it here.
            QVERIFY2(plan.contains(QStringLiteral("idx_downloads_history_ordinary_created")), qPrintable(plan));
        }
    }

    // Seven rows go in and six entries come out, because the vaulted row is left out. Each of the
    // others differs from its neighbour in one grouping condition, so a failing key points at the
    // rule that changed.
    void grouping()
    {
        HistoryFixture f;
        f.insertExecution(QStringLiteral("e1"), QStringLiteral("active"));
        HistoryFixture::Row inExecution;
        inExecution.playlistId = QStringLiteral("batch_e1");
        inExecution.createdAt = 10;
        f.insert(inExecution);
        // No session with the id "none" exists, so this batch falls back to a source group keyed
        // by its playlist id.
        HistoryFixture::Row orphanBatch = inExecution;
        orphanBatch.playlistId = QStringLiteral("batch_none");
        f.insert(orphanBatch);
        HistoryFixture::Row selection = inExecution;
        // The suffix after "__sel_" has 16 hex digits here and forms a group; the next row has 15
        // and stays an ordinary download.
        selection.playlistId = QStringLiteral("abc__sel_0123456789abcdef");
        f.insert(selection);
        HistoryFixture::Row shortSelection = inExecution;
        shortSelection.playlistId = QStringLiteral("abc__sel_0123456789abcde");
        const qint64 shortId = f.insert(shortSelection);
        HistoryFixture::Row galleryImage = inExecution;
        galleryImage.playlistId.reset();
        galleryImage.method = QStringLiteral("gallerydl");
        // The upper-case extension must still count as an image. The video below has the same
        // method and url but is listed by itself.
        galleryImage.filename = QStringLiteral("photo.JPG");
        galleryImage.url = QStringLiteral("https://example.com/g");
        f.insert(galleryImage);
        HistoryFixture::Row galleryVideo = galleryImage;
        galleryVideo.filename = QStringLiteral("clip.mp4");
        const qint64 galleryVideoId = f.insert(galleryVideo);
        HistoryFixture::Row vaulted = galleryVideo;
        vaulted.vaulted = true;
        f.insert(vaulted);

        const DownloadHistoryPage page = f.page(sortedBy(QStringLiteral("dateOldest")));
        QStringList keys = f.keys(page);
        // All rows share createdAt 10, so the keys are sorted to compare membership without
        // depending on the page order.
        keys.sort();
        QCOMPARE(keys, (QStringList{ordinaryKey(shortId), ordinaryKey(galleryVideoId), QStringLiteral("execution:e1"),
                                    QStringLiteral("gallery:https://example.com/g"), QStringLiteral("source:abc__sel_0123456789abcdef"),
                                    QStringLiteral("source:batch_none")}));
        QCOMPARE(page.matchingCount, std::optional<qint64>(6));
        for (const auto& entry : page.entries) {
            if (entry.kind == DownloadHistoryEntryKind::execution) {
                QCOMPARE(entry.summary.outputCount, 1);
                QCOMPARE(entry.executionSession->id, QStringLiteral("e1"));
                // The member has no title, so its file name is shown, and not the session's own
                // "Execution e1".
                QCOMPARE(entry.title, std::optional(QStringLiteral("clip.mp4")));
            }
        }
        // The generic statement groups the same way.
        QCOMPARE(f.page(sortedBy(QStringLiteral("nameAZ"))).matchingCount, std::optional<qint64>(6));
    }

    // The stored titles come in near pairs, such as "50% off" and "500 off" or "a_b" and "axb", so
    // treating the search text as a LIKE pattern would return an extra row.
    void searchMatchesLiterallyAndFoldsCase_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("percent") << "50%" << QStringList{"50% off"};
        QTest::newRow("underscore") << "a_b" << QStringList{"a_b"};
        QTest::newRow("backslash") << "c\\d" << QStringList{"c\\d"};
        // SQLite's built-in LIKE folds ASCII letters alone, so this row and the accent row need
        // folding that knows Unicode.
        QTest::newRow("cyrillic") << "привет" << QStringList{"Привет мир"};
        QTest::newRow("accent") << "élan" << QStringList{"Élan vital"};
        QTest::newRow("mixed scripts") << "Мир" << QStringList{"Привет мир"};
        QTest::newRow("wildcards only") << "%_%" << QStringList{};
        // An overlong search must give an empty page and a count of zero, not an error.
        QTest::newRow("long") << QString(10'000, QLatin1Char('x')) << QStringList{};
    }
    void searchMatchesLiterallyAndFoldsCase()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, titles);
        HistoryFixture f;
        for (const char* title : {"50% off", "500 off", "a_b", "axb", "c\\d", "cd", "Привет мир", "Élan vital"}) {
            HistoryFixture::Row row;
            row.title = QString::fromUtf8(title);
            f.insert(row);
        }
        const DownloadHistoryPage page = f.page(searching(search));
        QStringList found;
        for (const auto& entry : page.entries)
            found << entry.representative->title.value_or(QString());
        QCOMPARE(found, titles);
        // The count is checked next to the rows because both must apply the same search condition.
        QCOMPARE(page.matchingCount, std::optional<qint64>(titles.size()));
    }

    void nameSortFoldsCaseAndBreaksTiesByKey()
    {
        HistoryFixture f;
        HistoryFixture::Row row;
        for (const char* title : {"beta", "Alpha", "alpha", "Ärger"}) {
            row.title = QString::fromUtf8(title);
            f.insert(row);
        }
        const DownloadHistoryQuery query = sortedBy(QStringLiteral("nameAZ"));
        const DownloadHistoryPage page = f.page(query);
        // "Alpha" (id 2) and "alpha" (id 3) fold to the same text, so the key decides; "Ärger"
        // lands after "beta", which shows that no language-specific ordering is applied.
        QCOMPARE(f.keys(page), (QStringList{ordinaryKey(2), ordinaryKey(3), ordinaryKey(1), ordinaryKey(4)}));
        // The cursor is built by hand to stop in the middle of the tie: id 3 has the same folded
        // text as id 2, so it is found only if the key is compared too.
        DownloadHistoryCursor cursor;
        cursor.entryKey = ordinaryKey(2);
        cursor.textValue = QStringLiteral("alpha");
        cursor.queryFingerprint = query.fingerprint();
        QCOMPARE(f.keys(f.page(query.copyWith(cursor), false)), (QStringList{ordinaryKey(3), ordinaryKey(1), ordinaryKey(4)}));
    }

    void watchingWithoutProgressShowsNothing()
    {
        HistoryFixture f;
        f.insertMany(3);
        DownloadHistoryQuery query;
        query.watchFilter = QStringLiteral("watching");
        // With no progress ids the filter must match nothing; dropping the empty condition would
        // show all three rows.
        QVERIFY(f.page(query).entries.isEmpty());
        query.watchProgressDownloadIds = {2};
        QCOMPARE(f.keys(f.page(query)), QStringList{ordinaryKey(2)});
    }

    void countCacheFollowsRevisions()
    {
        HistoryFixture f;
        f.insertMany(5);
        const DownloadHistoryQuery home;
        f.page(home);
        f.page(home);
        // The second load of the same query is answered from the cached count, so one statement
        // has run.
        QCOMPARE(f.repository->countStatementRuns(), 1);
        // The default view limits finished rows, so its count depends on status and has to be
        // taken again after this change.
        f.exec(QStringLiteral("UPDATE downloads SET status = 'paused' WHERE id = 1"));
        f.page(home);
        QCOMPARE(f.repository->countStatementRuns(), 2);
        const DownloadHistoryQuery oldest = sortedBy(QStringLiteral("dateOldest"));
        // A different query has no cached count yet, which accounts for the third run.
        f.page(oldest);
        // Sorted by oldest, the list counts rows whatever their status, so a status and title
        // change leaves its cached count usable.
        f.exec(QStringLiteral("UPDATE downloads SET status = 'completed', title = 'x' WHERE id = 1"));
        f.page(oldest);
        QCOMPARE(f.repository->countStatementRuns(), 3);
        // A new row changes membership, so the count runs a fourth time and gives 6.
        f.insertMany(1);
        QCOMPARE(f.page(oldest).matchingCount, std::optional<qint64>(6));
        QCOMPARE(f.repository->countStatementRuns(), 4);
        f.page(oldest, false);
        QCOMPARE(f.repository->countStatementRuns(), 4);
    }

    // A cursor survives status changes, but not added rows or a move to another query.
    void staleCursors()
    {
        HistoryFixture f;
        f.insertMany(70);
        DownloadHistoryQuery video = sortedBy(QStringLiteral("dateNewest"));
        video.tab = QStringLiteral("video");
        const DownloadHistoryPage first = f.page(video);
        f.exec(QStringLiteral("UPDATE downloads SET status = 'paused' WHERE id = 70"));
        // The first page took ids 70 to 11, so ten rows remain even though row 70 has changed
        // status since.
        QCOMPARE(f.page(video.copyWith(first.nextCursor), false).entries.size(), 10);
        f.insertMany(1);
        QVERIFY(failureOf(f.repository->loadPage(video.copyWith(first.nextCursor), false)));
        DownloadHistoryQuery other = video;
        other.tab = QStringLiteral("audio");
        bool stale = false;
        // The catch pins the exact exception type, which the check before it leaves open.
        try {
            waitTask(f.repository->loadPage(other.copyWith(first.nextCursor)));
        } catch (const StaleDownloadHistoryCursorException&) {
            stale = true;
        }
        QVERIFY(stale);
    }

    void memberPagesAndRefresh()
    {
        HistoryFixture f;
        f.insertExecution(QStringLiteral("e1"), QStringLiteral("active"));
        HistoryFixture::Row row;
        row.playlistId = QStringLiteral("batch_e1");
        row.createdAt = 5;
        // The rows are inserted in the reverse of the expected order, so sorting members by id
        // would fail the test: by index they are 0, 1 and then the row without one.
        const qint64 unindexed = f.insert(row);
        row.playlistIndex = 1;
        const qint64 second = f.insert(row);
        row.playlistIndex = 0;
        const qint64 first = f.insert(row);
        const DownloadHistoryPage page = f.page(DownloadHistoryQuery());
        QCOMPARE(page.entries.size(), 1);
        const DownloadHistoryEntry execution = page.entries.front();
        // The member with the lowest playlist index represents the group, although it was inserted
        // last.
        QCOMPARE(execution.representative->id, first);
        const DownloadHistoryMemberPage members = waitTask(f.repository->loadMemberPage(execution));
        QList<qint64> ids;
        for (const auto& d : members.downloads)
            ids << d.id;
        QCOMPARE(ids, (QList<qint64>{first, second, unindexed}));
        QVERIFY(!members.hasMore);

        f.exec(QStringLiteral("UPDATE downloads SET status = 'downloading', download_method = 'ytdlp' WHERE id = ?"), {first});
        DownloadHistoryLifecyclePatch patch = waitTask(f.repository->refreshVisibleEntries({execution}));
        QCOMPARE(patch.entries.size(), 1);
        QCOMPARE(patch.entries.front().summary.activeCount, 1);
        QVERIFY(patch.entries.front().summary.canPause);
        // One status update raises the lifecycle revision by exactly one, counted from the page
        // loaded before it.
        QCOMPARE(patch.revision.lifecycle, page.revision.lifecycle + 1);

        f.exec(QStringLiteral("DELETE FROM downloads"));
        // The old entry is turned into a source group by changing kind and key together and
        // dropping the session, so the refresh looks for members of "batch_e1" that no longer
        // exist.
        DownloadHistoryEntry ordinary = execution;
        ordinary.kind = DownloadHistoryEntryKind::sourceGroup;
        ordinary.entryKey = QStringLiteral("source:batch_e1");
        ordinary.executionSession.reset();
        patch = waitTask(f.repository->refreshVisibleEntries({ordinary}));
        // An emptied group still comes back in the patch, with zero members and no representative.
        QCOMPARE(patch.entries.front().summary.memberCount, 0);
        QVERIFY(!patch.entries.front().representative);
        // 201 entries in one call are expected to fail as a whole.
        QVERIFY(failureOf(f.repository->refreshVisibleEntries(QList<DownloadHistoryEntry>(201, ordinary))));
    }

    void revisionWatch()
    {
        HistoryFixture f;
        const qint64 id = f.insert({});
        // Held by pointer so that the test can destroy the watch while a timer is still pending.
        auto watch = std::make_unique<DownloadHistoryRevisionWatch>(f.repository);
        QSignalSpy spy(watch.get(), &DownloadHistoryRevisionWatch::revision);
        // The timer is armed asynchronously; advancing the clock before it is pending would move
        // time with nothing to fire.
        QTRY_VERIFY(f.timers->pendingCount() == 1);
        // 249 ms must stay silent and one more must fire, which fixes the delay at 250 ms.
        f.timers->advance(std::chrono::milliseconds(249));
        QCOMPARE(spy.count(), 0);
        f.timers->advance(std::chrono::milliseconds(1));
        QTRY_COMPARE(spy.count(), 1);
        const auto start = spy.at(0).at(0).value<DownloadHistoryRevision>();

        // Three updates within one delay give a single signal, yet the lifecycle revision counts
        // them all and rises by 3.
        for (const char* status : {"paused", "queued", "downloading"})
            f.exec(QStringLiteral("UPDATE downloads SET status = ? WHERE id = ?"), {QString::fromLatin1(status), id});
        QTRY_VERIFY(f.timers->pendingCount() == 1);
        f.timers->advance(std::chrono::milliseconds(250));
        QTRY_COMPARE(spy.count(), 2);
        QCOMPARE(spy.at(1).at(0).value<DownloadHistoryRevision>().lifecycle, start.lifecycle + 3);

        // Byte progress arms the timer but changes no revision, so the probe must end without a
        // signal.
        f.exec(QStringLiteral("UPDATE downloads SET downloaded_bytes = 10 WHERE id = ?"), {id});
        QTRY_VERIFY(f.timers->pendingCount() == 1);
        f.timers->advance(std::chrono::milliseconds(250));
        // The worker runs jobs in order: once this read is back, the probe's read was too.
        waitTask(f.repository->readRevision());
        QCOMPARE(spy.count(), 2);
        f.exec(QStringLiteral("UPDATE downloads SET is_vaulted = 1 WHERE id = ?"), {id});
        QTRY_VERIFY(f.timers->pendingCount() == 1);
        // Destroying the watch must cancel the timer armed by the vault change, so that change is
        // never signalled.
        watch.reset();
        QCOMPARE(f.timers->pendingCount(), size_t(0));
        QCOMPARE(spy.count(), 2);
    }
};

// Q_OBJECT is used inside a .cpp file, so the moc output has to be included after the class.
KORVEL_TEST_CLASS(DownloadHistoryRepositoryTest);
#include "tst_download_history_repository.moc"
