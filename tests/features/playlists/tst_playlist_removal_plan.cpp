/*
 * Checks that a removal plan built from known downloads and linked ids cancels the unfinished ones
 * and deletes every known one, without repeats and in order of first appearance.
 */
#include "features/download_model/domain/entities/download_entity.h"
#include "features/playlists/domain/playlist_removal_plan.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

class PlaylistRemovalPlanTest : public QObject {
    Q_OBJECT

    static QHash<qint64, DownloadEntity> downloads(const QList<std::pair<qint64, DownloadStatus>>& rows)
    {
        // Keyed by id, because build looks up linked ids in this map; an id without a row stands
        // for an unknown download.
        QHash<qint64, DownloadEntity> out;
        for (const auto& [id, status] : rows) {
            DownloadEntity download;
            download.id = id;
            download.status = status;
            out.insert(id, download);
        }
        return out;
    }

private Q_SLOTS:
    void runningDownloadsAreCancelledAndKnownOnesDeleted_data()
    {
        QTest::addColumn<QList<qint64>>("linked");
        QTest::addColumn<QList<qint64>>("cancel");
        QTest::addColumn<QList<qint64>>("remove");
        // The second 5 collapses into the first and 9 has no row, so neither adds a deletion. Only
        // 7 is still queued, so it is both cancelled and deleted.
        QTest::newRow("repeats and unknown ids") << QList<qint64>{5, 7, 5, 9} << QList<qint64>{7} << QList<qint64>{5, 7};
        QTest::newRow("first appearance keeps the order") << QList<qint64>{8, 7, 6} << QList<qint64>{8, 7}
                                                          << QList<qint64>{8, 7, 6};
        QTest::newRow("nothing linked") << QList<qint64>{} << QList<qint64>{} << QList<qint64>{};
    }
    void runningDownloadsAreCancelledAndKnownOnesDeleted()
    {
        QFETCH(QList<qint64>, linked);
        // Queued and waitingForNetwork call for a cancel; completed and failed do not. Linked ids
        // 8, 7, 6 therefore cancel 8 and 7 but delete all three.
        const auto known = downloads({{5, DownloadStatus::completed},
                                      {6, DownloadStatus::failed},
                                      {7, DownloadStatus::queued},
                                      {8, DownloadStatus::waitingForNetwork}});
        const PlaylistRemovalPlan plan = PlaylistRemovalPlan::build(known, linked);
        QTEST(plan.downloadIdsToCancel, "cancel");
        QTEST(plan.downloadIdsToDelete, "remove");
    }
};

KORVEL_TEST_CLASS(PlaylistRemovalPlanTest);
#include "tst_playlist_removal_plan.moc"
