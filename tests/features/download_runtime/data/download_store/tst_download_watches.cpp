/*
 * Exercises the live queries of the download repository: when a watch runs again, and what the
 * rows it delivers contain. A test starts a watch, waits for the first delivery, writes through
 * the repository, the local data source or plain SQL, and then spins the event loop until the
 * callback has stored the new result. Deliveries are counted in the callback and runs by the watch
 * itself, so both can be held against the number of commits. The returned watch handle has to be
 * kept for as long as deliveries are wanted.
 */
#include "core/database/database_session.h"
#include "features/download_model/domain/entities/listed_download.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "repository_test_support.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
// Repository and ids are taken by value so that they live in the coroutine frame, as the caller
// detaches the task and moves on. `finished` is a bare pointer, so its target must outlive the
// last write; it rises by one after each update has completed.
QCoro::Task<> writeAll(std::shared_ptr<DownloadRepositoryImpl> repository, QList<qint64> ids, int* finished) {
    for (const qint64 id : ids) {
        co_await repository->updateUrl(id, QStringLiteral("http://127.0.0.1/renamed/%1").arg(id));
        ++*finished;
    }
}
} // namespace

class DownloadWatchesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every committed batch wakes the watch once at most: a transaction of
    // many writes is one batch, and a burst of commits that arrive while the
    // query runs folds into a single re-run.
    void watchesRerunOncePerCommittedBatch() {
        RepositoryFixture f;
        QList<qint64> ids;
        for (int i = 0; i < 30; ++i)
            ids << f.insert(DownloadStatus::queued);
        auto repository = f.repository();
        int deliveries = 0;
        DownloadRecords last;
        const auto watch = repository->watchAllDownloads([&](const DownloadRecords& rows) {
            ++deliveries;
            last = rows;
        });
        // The first delivery comes without any write and carries the present list, so the counts
        // below start from 1.
        QTRY_COMPARE(deliveries, 1);
        QCOMPARE(last.size(), 30);

        // Thirty updates in one transaction move the count from 1 to 2, not to 31.
        waitTask(f.local->transaction([ids](DatabaseSession& s) {
            for (const qint64 id : ids)
                DownloadSql::updateDownloadStatus(s, id, QStringLiteral("paused"), std::nullopt);
        }));
        QTRY_COMPARE(deliveries, 2);
        // One more turn of the event loop gives a surplus run the chance to show before the runs
        // are counted.
        QCoreApplication::processEvents();
        QCOMPARE(watch->runCount(), 2);
        for (const auto& row : last)
            QCOMPARE(toString(row.status), QStringLiteral("paused"));

        int finished = 0;
        detach(writeAll(repository, ids, &finished), this);
        QTRY_COMPARE(finished, 30);
        // Folding makes the number of deliveries vary, so the wait is for content: both ends of
        // the list must show the new address.
        QTRY_VERIFY(!last.isEmpty() && last.first().url.contains(QStringLiteral("renamed")) &&
                    last.last().url.contains(QStringLiteral("renamed")));
        // Two runs came before the burst and thirty commits follow, so 32 is the ceiling; each
        // folded commit lowers the real number, which the message prints on failure.
        QVERIFY2(watch->runCount() <= 2 + 30, qPrintable(QString::number(watch->runCount())));
    }

    // Progress checkpoints of running downloads reach the list through the
    // progress registry, not the watch: they never re-run it.
    void progressCheckpointsLeaveTheWatchAlone() {
        RepositoryFixture f;
        const qint64 id = f.insert(DownloadStatus::downloading);
        // The total is written before the watch starts, so this write cannot count as a wake-up.
        waitTask(f.local->updateTotalBytes(id, 1000));
        auto repository = f.repository();
        int deliveries = 0;
        const auto watch = repository->watchAllDownloads([&](const DownloadRecords&) { ++deliveries; });
        QTRY_COMPARE(deliveries, 1);
        for (int bytes = 100; bytes <= 1000; bytes += 100)
            QVERIFY(waitTask(repository->updateDownloadProgress(id, bytes, 50, 1000)).isSuccess());
        // Proves that the ten checkpoints were really stored; otherwise a quiet watch could simply
        // mean that nothing was written.
        QCOMPARE(f.row(id).integer(QStringLiteral("downloaded_bytes")), 1000);
        // A status change must still wake the watch. It also closes the count: one initial run and
        // this one make 2, and a run caused by a checkpoint would push it higher.
        waitTask(repository->updateDownloadStatus(id, DownloadStatus::paused));
        QTRY_COMPARE(deliveries, 2);
        QCOMPARE(watch->runCount(), 2);
    }

    // The watched list is read row by row: every row arrives in the list's
    // order, and rows that name one folder, platform or method share a
    // single copy of that text.
    void watchedRowsShareRepeatedTexts() {
        RepositoryFixture f;
        DownloadInsert first;
        first.savePath = QStringLiteral("/srv/media/shared folder");
        const qint64 olderId = f.insert(DownloadStatus::completed, first);
        const qint64 newerId = f.insert(DownloadStatus::completed, first);
        // Both inserts may carry the same creation time, which would leave their order open. Ten
        // more on the second row makes it the newer one, and the list must put it first.
        f.exec(QStringLiteral("UPDATE downloads SET created_at = created_at + 10 WHERE id = ?"), {newerId});

        DownloadRecords rows;
        const auto watch = f.repository()->watchAllDownloads([&](const DownloadRecords& r) { rows = r; });
        QTRY_COMPARE(rows.size(), 2);
        QCOMPARE(rows[0].id, newerId);
        QCOMPARE(rows[1].id, olderId);
        // The row-by-row reading must give the same entity as mapping the fully read row.
        QCOMPARE(rows[1], DownloadMapper::toDomain(f.row(olderId)));
        QCOMPARE(rows[0].savePath, first.savePath);
        // `isSharedWith` compares the storage, not the characters: two equal texts in separate
        // copies would fail here. Both rows come back from the database, so the sharing must arise
        // while the list is read and cannot stem from `first`.
        QVERIFY(rows[0].savePath.isSharedWith(rows[1].savePath));
        QVERIFY(rows[0].platform.isSharedWith(rows[1].platform));
        QVERIFY(rows[0].downloadMethod.isSharedWith(rows[1].downloadMethod));
    }

    // A row a hostile or broken writer filled: the watched list and the
    // listing of every row hold a bounded piece of the long text, while the
    // row keeps it whole, reads whole by its id, and reads the same byte for
    // byte after the database is opened again.
    void listedRowsBoundLongTextsAndTheRowKeepsThem_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        // What the list holds; a null text for none.
        QTest::addColumn<QString>("listed");
        constexpr int shown = ListedDownload::kShownTextLimit;
        const QString title(100 * 1024, QLatin1Char('t'));
        const QString url = QStringLiteral("http://127.0.0.1/") + QString(20'000, QLatin1Char('u'));
        QString chapters = QStringLiteral("[");
        constexpr int chapterCount = 1'000'000;
        chapters.reserve(chapterCount * 44);
        for (int i = 0; i < chapterCount; ++i)
            chapters += QStringLiteral("{\"title\":\"c\",\"startTime\":%1,\"endTime\":%2},").arg(i).arg(i + 1);
        // The comma after the last entry becomes the closing bracket, which keeps the text valid
        // JSON.
        chapters.back() = QLatin1Char(']');
        // Characters beyond the first plane take two UTF-16 units each: the
        // cut counts characters and never splits one.
        QString faces;
        for (int i = 0; i < ListedDownload::kShownTextLimit + 100; ++i)
            faces += QString::fromUcs4(U"\U0001F600", 1);
        const QString thumbnail = QStringLiteral("http://127.0.0.1/t.jpg?") + QString(70'000, QLatin1Char('q'));
        const QString plan = QStringLiteral("{\"pad\":\"") + QString(70'000, QLatin1Char('p')) + QStringLiteral("\"}");
        QTest::newRow("a 100 KB title") << "title" << title << title.left(shown);
        QTest::newRow("a 20,000-character link") << "url" << url << url.left(shown);
        // With its 18-character prefix this link has 10,018 characters and must come back uncut,
        // so lowering the limit below that length fails here.
        const QString longWorkingLink = QStringLiteral("http://127.0.0.1/?") + QString(10'000, QLatin1Char('k'));
        QTest::newRow("a 10,000-character link stays whole") << "url" << longWorkingLink << longWorkingLink;
        QTest::newRow("a 20,000-character page link") << "source_url" << url << url.left(shown);
        QTest::newRow("a 100 KB description") << "description" << title << title.left(shown);
        QTest::newRow("a 100 KB error") << "error_message" << title << title.left(shown);
        // A chapter list that is too long is listed as an empty array instead of being cut, since
        // a piece of JSON would no longer parse.
        QTest::newRow("a million chapters") << "chapters_json" << chapters << QStringLiteral("[]");
        // The limit counts characters, so the expected text holds twice as many UTF-16 units; the
        // 100 extra faces are what the cut drops.
        QTest::newRow("faces beyond the first plane") << "title" << faces << faces.left(2 * shown);
        // An oversized thumbnail address or plan is left out altogether: a shortened one would
        // name another resource or break the JSON.
        QTest::newRow("a 70,000-character thumbnail address") << "thumbnail" << thumbnail << QString();
        QTest::newRow("a 70 KB stored plan") << "execution_plan_json" << plan << QString();
        QTest::newRow("a plain title") << "title" << QStringLiteral("A clip") << QStringLiteral("A clip");
        QTest::newRow("a short chapter list") << "chapters_json"
                                              << QStringLiteral("[{\"title\":\"c\",\"startTime\":0,\"endTime\":1}]")
                                              << QStringLiteral("[{\"title\":\"c\",\"startTime\":0,\"endTime\":1}]");
    }

    void listedRowsBoundLongTextsAndTheRowKeepsThem() {
        QFETCH(QString, column);
        QFETCH(QString, stored);
        QFETCH(QString, listed);
        // Held by pointer because the fixture has to be destroyed halfway through, before its file
        // is opened a second time.
        auto f = std::make_unique<RepositoryFixture>();
        const qint64 id = f->insert(DownloadStatus::completed);
        // Plain SQL puts the text into the row without passing through the repository. A column
        // name cannot be a bound parameter, so it is placed into the statement, quoted; the text
        // and the id are bound.
        f->exec(QStringLiteral("UPDATE downloads SET \"%1\" = ? WHERE id = ?").arg(column), {stored, id});
        const auto field = [&column](const DownloadEntity& e) -> std::optional<QString> {
            const QHash<QString, std::optional<QString>> fields{
                {QStringLiteral("title"), e.title},
                {QStringLiteral("url"), e.url},
                {QStringLiteral("source_url"), e.sourceUrl},
                {QStringLiteral("description"), e.description},
                {QStringLiteral("error_message"), e.errorMessage},
                {QStringLiteral("chapters_json"), e.chaptersJson},
                {QStringLiteral("thumbnail"), e.thumbnail},
                {QStringLiteral("execution_plan_json"), e.executionPlanJson},
            };
            // A column name missing from the table above yields no value, so a new data row for
            // another column needs an entry there too.
            return fields.value(column);
        };

        auto repository = f->repository();
        DownloadRecords rows;
        auto watch = repository->watchAllDownloads([&](const DownloadRecords& r) { rows = r; });
        QTRY_COMPARE(rows.size(), 1);
        const DownloadEntity whole = waitTask(repository->getDownloadById(id)).dataOrThrow();
        // A null `listed` stands for an absent value, which differs from an empty text: the field
        // must then hold nothing at all.
        QCOMPARE(field(rows[0]), listed.isNull() ? std::nullopt : std::optional<QString>(listed));
        // The one-off listing must bound the texts exactly as the watch does, so the two results
        // are compared as whole entities.
        QCOMPARE(waitTask(repository->getAllDownloads()).dataOrThrow(), QList<DownloadEntity>{rows[0]});
        QVERIFY(field(whole) == stored);
        // Nothing else of the row differs.
        DownloadEntity others = whole;
        others.title = rows[0].title;
        others.url = rows[0].url;
        others.sourceUrl = rows[0].sourceUrl;
        others.description = rows[0].description;
        others.errorMessage = rows[0].errorMessage;
        others.chaptersJson = rows[0].chaptersJson;
        others.thumbnail = rows[0].thumbnail;
        others.executionPlanJson = rows[0].executionPlanJson;
        // The eight text fields were copied from the listed row, so a mismatch here can only come
        // from the remaining fields.
        QCOMPARE(rows[0], others);

        // A change of the row lists it again, still bounded, and leaves the long text alone.
        QVERIFY(waitTask(repository->updateIsWatched(id, true)).isSuccess());
        QTRY_VERIFY(rows.size() == 1 && rows[0].isWatched);
        QCOMPARE(field(rows[0]), listed.isNull() ? std::nullopt : std::optional<QString>(listed));

        // Watch, repository and fixture are released in this order, so that none of them still
        // uses the database when the file is opened again.
        watch.reset();
        repository.reset();
        // The fixture's database closes with it; its folder stays for the reopening.
        f->dir.setAutoRemove(false);
        // The path is copied now because the directory object goes away with the fixture.
        const QString folder = f->dir.path();
        const QString file = QDir(folder).filePath(QStringLiteral("korvel.db"));
        f.reset();
        {
            // The block ends the life of the second database before the folder is removed, so the
            // file is no longer open by then.
            auto reopened = std::make_shared<AppDatabase>(file);
            DownloadLocalDataSource local(reopened);
            const std::optional<Download> row = waitTask(local.getDownloadById(id));
            QVERIFY(row);
            QVERIFY(row->optText(column) == stored);
            QCOMPARE(row->optText(column)->toUtf8(), stored.toUtf8());
        }
        // Automatic removal was switched off above, so the folder has to be deleted by hand.
        QDir(folder).removeRecursively();
    }

    // The callback carries no data and is also called once at the start, hence 1 before any
    // change. Each write waits for its own signal before the next one follows, so two changes
    // cannot fold into a single call.
    void userPlaylistWatchSignalsEachChange() {
        RepositoryFixture f;
        auto repository = f.repository();
        int changes = 0;
        const auto watch = repository->watchUserPlaylistChanges([&] { ++changes; });
        QTRY_COMPARE(changes, 1);
        const auto created = waitTask(repository->createUserPlaylist(QStringLiteral("Mix")));
        QTRY_COMPARE(changes, 2);
        waitTask(repository->addToUserPlaylist({f.insert()}, created.dataOrNull()->playlistId));
        QTRY_COMPARE(changes, 3);
    }
};

KORVEL_TEST_CLASS(DownloadWatchesTest);
#include "tst_download_watches.moc"
