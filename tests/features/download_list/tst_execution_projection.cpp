/*
 * Checks how playlist sessions and downloads share one history list. A download belongs to a
 * session when its playlistId equals the session's downloadGroupId(), so the first test pins the
 * id formats and the second builds its members from those same ids. The projection then splits the
 * input into plain downloads, group sessions, item sessions and a map from session id to member
 * downloads.
 */
#include "features/download_list/domain/history/download_history_execution_projection.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {
PlaylistExecutionSession sessionFixture(const QString& id, const QString& projection)
{
    PlaylistExecutionSession s;
    s.id = id;
    s.historyProjection = projection;
    return s;
}

DownloadEntity memberFixture(qint64 id, const std::optional<QString>& playlistId)
{
    DownloadEntity d;
    d.id = id;
    d.playlistId = playlistId;
    return d;
}

QList<qint64> ids(const DownloadRecords& rows)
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
        PlaylistExecutionSession s = sessionFixture(QStringLiteral("0f3c-9A2b-XYZ-77"), QStringLiteral("group"));
        QCOMPARE(s.downloadGroupId(), QStringLiteral("batch_0f3c-9A2b-XYZ-77"));
        s.sourcePlaylistId = QStringLiteral(" yt_PL1 ");
        // The playlist id is trimmed, and the session id becomes 16 characters: lower-cased,
        // stripped of all but hex digits, then padded with zeros. Here the dashes and XYZ go,
        // which leaves 0f3c9a2b77 plus six zeros.
        QCOMPARE(s.downloadGroupId(), QStringLiteral("yt_PL1__sel_0f3c9a2b77000000"));
        // single_media wins even though sourcePlaylistId is still set, and the id is used
        // unshortened.
        s.sourceKind = QStringLiteral("single_media");
        s.id = QStringLiteral("hero-1");
        QCOMPARE(s.downloadGroupId(), QStringLiteral("single_hero-1"));
    }

    void rules()
    {
        const PlaylistExecutionSession group = sessionFixture(QStringLiteral("g"), QStringLiteral("group"));
        const PlaylistExecutionSession finished = sessionFixture(QStringLiteral("f"), QStringLiteral("item"));
        const PlaylistExecutionSession owned = sessionFixture(QStringLiteral("o"), QStringLiteral("item"));
        const PlaylistExecutionSession deleting = sessionFixture(QStringLiteral("x"), QStringLiteral("item"));
        const PlaylistExecutionSession empty = sessionFixture(QStringLiteral("e"), QStringLiteral("item"));
        const QList<DownloadEntity> downloads{
            memberFixture(1, group.downloadGroupId()), memberFixture(2, group.downloadGroupId()), memberFixture(3, group.downloadGroupId()),
            memberFixture(4, finished.downloadGroupId()), memberFixture(5, owned.downloadGroupId()), memberFixture(6, deleting.downloadGroupId()),
            memberFixture(7, QStringLiteral("batch_other")), memberFixture(8, std::nullopt)};
        // Downloads 2 and 6 are excluded by the last argument. Session o keeps its own row through
        // the third argument and so hides download 5, while f gives way to download 4. x loses its
        // only member and vanishes, but e, which had none to begin with, stays.
        const auto p = DownloadHistoryExecutionProjectionPolicy::project(downloads, {group, finished, owned, deleting, empty},
                                                                         {QStringLiteral("o")}, {2, 6});
        QCOMPARE(ids(p.visibleDownloads), (QList<qint64>{4, 7, 8}));
        QCOMPARE(sessionIds(p.groupSessions), QStringList{QStringLiteral("g")});
        QCOMPARE(sessionIds(p.itemSessions), (QStringList{QStringLiteral("o"), QStringLiteral("e")}));
        QCOMPARE(ids(p.downloadsByExecutionId.value(QStringLiteral("g"))), (QList<qint64>{1, 3}));
        QCOMPARE(ids(p.downloadsByExecutionId.value(QStringLiteral("f"))), QList<qint64>{4});
        QVERIFY(!p.downloadsByExecutionId.contains(QStringLiteral("x")));
        QVERIFY(!p.downloadsByExecutionId.contains(QStringLiteral("e")));
    }
};

KORVEL_TEST_CLASS(ExecutionProjectionTest);
#include "tst_execution_projection.moc"
