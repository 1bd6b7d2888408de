/*
 * Pins how playlist execution sessions and download rows are merged into one history. A session
 * derives a group id, a download carries that id as its playlistId, and the projection policy uses
 * the match to decide whether the download stands alone, goes under its session or is left out.
 * The helpers above the class build minimal entities and reduce results to ids in their original
 * order, so the comparisons check order too.
 */
#include "features/home/domain/download_history_execution_projection.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {
PlaylistExecutionSession execution(const QString& id, const QString& projection)
{
    PlaylistExecutionSession s;
    s.id = id;
    s.historyProjection = projection;
    return s;
}

// A playlistId of nullopt stands for a download that belongs to no playlist, such as row 8 in
// rules().
DownloadEntity download(qint64 id, const std::optional<QString>& playlistId)
{
    DownloadEntity d;
    d.id = id;
    d.playlistId = playlistId;
    return d;
}

QList<qint64> ids(const QList<DownloadEntity>& rows)
{
    QList<qint64> out;
    for (const auto& r : rows)
        out << r.id;
    return out;
}

QStringList sessionIds(const QList<PlaylistExecutionSession>& rows)
{
    QStringList out;
    for (const auto& r : rows)
        out << r.id;
    return out;
}
} // namespace

class ExecutionProjectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void groupIds()
    {
        PlaylistExecutionSession s = execution(QStringLiteral("0f3c-9A2b-XYZ-77"), QStringLiteral("group"));
        QCOMPARE(s.downloadGroupId(), QStringLiteral("batch_0f3c-9A2b-XYZ-77"));
        s.sourcePlaylistId = QStringLiteral(" yt_PL1 ");
        // The source id is trimmed, then the session id is cut to its hex digits in lower case:
        // "0f3c-9A2b-XYZ-77" gives 0f3c9a2b77, ten digits, filled with zeros to sixteen.
        QCOMPARE(s.downloadGroupId(), QStringLiteral("yt_PL1__sel_0f3c9a2b77000000"));
        // The single_media kind wins over the source playlist id, which is still set from the step
        // before.
        s.sourceKind = QStringLiteral("single_media");
        s.id = QStringLiteral("hero-1");
        QCOMPARE(s.downloadGroupId(), QStringLiteral("single_hero-1"));
    }

    void rules()
    {
        const PlaylistExecutionSession group = execution(QStringLiteral("g"), QStringLiteral("group"));
        const PlaylistExecutionSession finished = execution(QStringLiteral("f"), QStringLiteral("item"));
        const PlaylistExecutionSession owned = execution(QStringLiteral("o"), QStringLiteral("item"));
        const PlaylistExecutionSession deleting = execution(QStringLiteral("x"), QStringLiteral("item"));
        const PlaylistExecutionSession empty = execution(QStringLiteral("e"), QStringLiteral("item"));
        const QList<DownloadEntity> downloads{
            download(1, group.downloadGroupId()), download(2, group.downloadGroupId()), download(3, group.downloadGroupId()),
            download(4, finished.downloadGroupId()), download(5, owned.downloadGroupId()), download(6, deleting.downloadGroupId()),
            download(7, QStringLiteral("batch_other")), download(8, std::nullopt)};
        // Session o is passed as owned, and downloads 2 and 6 as being deleted. Row 4 stays
        // visible because its item session is not owned; 7 and 8 match no session. Rows 1 and 3
        // move under g, and 5 is hidden behind o.
        const auto p = DownloadHistoryExecutionProjectionPolicy::project(downloads, {group, finished, owned, deleting, empty},
                                                                         {QStringLiteral("o")}, {2, 6});
        QCOMPARE(ids(p.visibleDownloads), (QList<qint64>{4, 7, 8}));
        QCOMPARE(sessionIds(p.groupSessions), QStringList{QStringLiteral("g")});
        // Session e is listed because it has no downloads at all. Session x had one, but that is
        // being deleted, so x is dropped instead of showing as empty.
        QCOMPARE(sessionIds(p.itemSessions), (QStringList{QStringLiteral("o"), QStringLiteral("e")}));
        QCOMPARE(ids(p.downloadsByExecutionId.value(QStringLiteral("g"))), (QList<qint64>{1, 3}));
        QCOMPARE(ids(p.downloadsByExecutionId.value(QStringLiteral("f"))), QList<qint64>{4});
        QVERIFY(!p.downloadsByExecutionId.contains(QStringLiteral("x")));
        QVERIFY(!p.downloadsByExecutionId.contains(QStringLiteral("e")));
    }
};

KORVEL_TEST_CLASS(ExecutionProjectionTest);
#include "tst_execution_projection.moc"
