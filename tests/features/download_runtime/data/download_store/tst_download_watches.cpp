#include "core/database/database_session.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "repository_test_support.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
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
        QTRY_COMPARE(deliveries, 1);
        QCOMPARE(last.size(), 30);

        waitTask(f.local->transaction([ids](DatabaseSession& s) {
            for (const qint64 id : ids)
                DownloadSql::updateDownloadStatus(s, id, QStringLiteral("paused"), std::nullopt);
        }));
        QTRY_COMPARE(deliveries, 2);
        QCoreApplication::processEvents();
        QCOMPARE(watch->runCount(), 2);
        for (const auto& row : last)
            QCOMPARE(toString(row.status), QStringLiteral("paused"));

        int finished = 0;
        detach(writeAll(repository, ids, &finished), this);
        QTRY_COMPARE(finished, 30);
        QTRY_VERIFY(!last.isEmpty() && last.first().url.contains(QStringLiteral("renamed")) &&
                    last.last().url.contains(QStringLiteral("renamed")));
        QVERIFY2(watch->runCount() <= 2 + 30, qPrintable(QString::number(watch->runCount())));
    }

    // Progress checkpoints of running downloads reach the list through the
    // progress registry, not the watch: they never re-run it.
    void progressCheckpointsLeaveTheWatchAlone() {
        RepositoryFixture f;
        const qint64 id = f.insert(DownloadStatus::downloading);
        waitTask(f.local->updateTotalBytes(id, 1000));
        auto repository = f.repository();
        int deliveries = 0;
        const auto watch = repository->watchAllDownloads([&](const DownloadRecords&) { ++deliveries; });
        QTRY_COMPARE(deliveries, 1);
        for (int bytes = 100; bytes <= 1000; bytes += 100)
            QVERIFY(waitTask(repository->updateDownloadProgress(id, bytes, 50, 1000)).isSuccess());
        QCOMPARE(f.row(id).integer(QStringLiteral("downloaded_bytes")), 1000);
        waitTask(repository->updateDownloadStatus(id, DownloadStatus::paused));
        QTRY_COMPARE(deliveries, 2);
        QCOMPARE(watch->runCount(), 2);
    }

    // The watched list is read row by row: every row arrives as stored and
    // in the list's order, oversized texts whole, and rows that name one
    // folder, platform or method share a single copy of that text.
    void watchedRowsArriveWholeAndShareRepeatedTexts() {
        RepositoryFixture f;
        const QString title(100 * 1024, QLatin1Char('t'));
        const QString url = QStringLiteral("http://127.0.0.1/") + QString(10'000, QLatin1Char('u'));
        QString chapters = QStringLiteral("[");
        constexpr int chapterCount = 1'000'000;
        chapters.reserve(chapterCount * 34);
        for (int i = 0; i < chapterCount; ++i)
            chapters += QStringLiteral("{\"start\":%1,\"end\":%2,\"title\":\"c\"},").arg(i).arg(i + 1);
        chapters.back() = QLatin1Char(']');
        DownloadInsert big;
        big.url = url;
        big.title = title;
        big.chaptersJson = chapters;
        big.savePath = QStringLiteral("/srv/media/shared folder");
        const qint64 bigId = f.insert(DownloadStatus::completed, big);
        DownloadInsert plain;
        plain.savePath = big.savePath;
        const qint64 plainId = f.insert(DownloadStatus::completed, plain);
        f.exec(QStringLiteral("UPDATE downloads SET created_at = created_at + 10 WHERE id = ?"), {plainId});

        DownloadRecords rows;
        const auto watch = f.repository()->watchAllDownloads([&](const DownloadRecords& r) { rows = r; });
        QTRY_COMPARE(rows.size(), 2);
        QCOMPARE(rows[0].id, plainId); // newest first
        const DownloadEntity& stored = rows[1];
        QCOMPARE(stored.id, bigId);
        QCOMPARE(stored.url, url);
        QCOMPARE(stored.title, std::optional<QString>(title));
        QCOMPARE(stored.chaptersJson->size(), chapters.size());
        QVERIFY(*stored.chaptersJson == chapters);
        QCOMPARE(stored, DownloadMapper::toDomain(f.row(bigId)));
        QCOMPARE(f.row(bigId).text(QStringLiteral("chapters_json")).size(), chapters.size());

        QCOMPARE(rows[0].savePath, big.savePath);
        QVERIFY(rows[0].savePath.isSharedWith(stored.savePath));
        QVERIFY(rows[0].platform.isSharedWith(stored.platform));
        QVERIFY(rows[0].downloadMethod.isSharedWith(stored.downloadMethod));
    }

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
