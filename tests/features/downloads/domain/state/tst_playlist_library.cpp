/*
 * Checks how buildPlaylistLibraryItems turns download rows, an optional active session and the
 * user's playlists into library items. The tests feed it plain rows and read back keys, titles and
 * order. keyText puts brackets around a translation key, so a bracketed title is a general text
 * and a plain one came from the data.
 */
#include "features/downloads/domain/state/playlist_library.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

namespace {

// createdAt is fixed at 100 s and updatedAt counts from there, so updatedSeconds 20 means 120 s.
DownloadEntity member(qint64 id, const QString& playlistId, std::optional<qint64> index = std::nullopt,
                      qint64 updatedSeconds = 0) {
    DownloadEntity row;
    row.id = id;
    row.playlistId = playlistId;
    row.playlistIndex = index;
    row.filename = QStringLiteral("f%1.mp4").arg(id);
    row.createdAt = Instant(std::chrono::seconds(100));
    row.updatedAt = Instant(std::chrono::seconds(100 + updatedSeconds));
    return row;
}

QString keyText(const QString& key) {
    return "[" + key + "]";
}

QStringList keys(const QList<PlaylistLibraryItem>& items) {
    QStringList out;
    for (const PlaylistLibraryItem& item : items)
        out << item.key() + "=" + item.title;
    return out;
}

} // namespace

class PlaylistLibraryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void groupsByPlaylistIdAndOrdersMembers() {
        const QList<DownloadEntity> rows{member(1, "batch_run1", 2), member(2, "batch_run1"), member(3, "batch_run1", 1),
                                         member(4, "yt_My_cool-list__sel_0123456789abcdef", std::nullopt, 50),
                                         member(5, "random"), member(6, "batch_run1")};
        const auto items = buildPlaylistLibraryItems(std::nullopt, rows, {}, {}, keyText);
        // Row 5 has an id of neither form and gets no item. Row 4 is the newest, yet its source
        // item follows the batch: kind is compared before activity. Its key drops the __sel_
        // suffix; its title also drops yt_ and shows _ and - as spaces.
        QCOMPARE(keys(items), (QStringList{"batch:batch_run1=[homeBatchDownload.title]", "source:yt_My_cool-list=My cool list"}));
        QList<qint64> order;
        for (const DownloadEntity& row : items[0].downloads)
            order << row.id;
        // Indexed members first, then the rest by file name.
        QCOMPARE(order, (QList<qint64>{3, 1, 2, 6}));
    }

    void activeSessionHasACardBeforeItsRows() {
        const QList<DownloadEntity> rows{member(1, "batch_a")};
        auto items = buildPlaylistLibraryItems(ActivePlaylistSession{"a", "", "batch_a"}, rows, {}, {}, keyText);
        QCOMPARE(items.size(), 1); // its group already has rows
        // No row belongs to batch_b yet, so the session itself must supply the item.
        items = buildPlaylistLibraryItems(ActivePlaylistSession{"b", " ", "batch_b"}, rows, {}, {}, keyText);
        QCOMPARE(keys(items), (QStringList{"batch:batch_a=[homeBatchDownload.title]",
                                           "batch:batch_b=[homeBatchDownload.title]"}));
        QVERIFY(items[1].downloads.isEmpty());
        items = buildPlaylistLibraryItems(ActivePlaylistSession{"s", "", "yt_PL__sel_0123456789abcdef"}, {}, {}, {},
                                          keyText);
        QCOMPARE(keys(items), QStringList{"source:yt_PL=[navigation.playlist]"});
    }

    void userPlaylistsComeLastAndMayBeKnownOnlyFromMemberships() {
        const QList<DownloadEntity> rows{member(1, "batch_a"), member(2, ""), member(3, "")};
        const QList<UserPlaylistSummary> summaries{{"p1", "Road trip", 2}};
        // Row 3 is named before row 2, but row 2, with the lower last number, must come first.
        // Playlist p2 has no summary and row 9 is not in the list, so p2 gets a title but no
        // downloads.
        const QList<UserPlaylistMembership> memberships{{3, "p1", "Road trip", 2}, {2, "p1", "Road trip", 1},
                                                        {9, "p2", "Gone", 1}};
        const auto items = buildPlaylistLibraryItems(std::nullopt, rows, memberships, summaries, keyText);
        QCOMPARE(keys(items), (QStringList{"batch:batch_a=[homeBatchDownload.title]", "user:p1=Road trip", "user:p2=Gone"}));
        QCOMPARE(items[1].downloads.size(), 2);
        QCOMPARE(items[1].downloads[0].id, 2);
        QVERIFY(items[2].downloads.isEmpty());
    }

    void groupsOfOneKindOrderByTheirNewestActivity() {
        const QList<DownloadEntity> rows{member(1, "batch_old", 1, 10), member(2, "batch_new", 1, 500),
                                         member(3, "batch_old", 2, 20)};
        const auto items = buildPlaylistLibraryItems(std::nullopt, rows, {}, {}, keyText);
        QCOMPARE(items[0].id, QStringLiteral("batch_new"));
        // A group's time is that of its newest row: of 110 s and 120 s it is 120 s, against 600 s
        // for batch_new.
        QCOMPARE(items[1].updatedAt(), Instant(std::chrono::seconds(120)));
        // An item without rows gives the default Instant.
        QCOMPARE(PlaylistLibraryItem{}.updatedAt(), Instant{});
    }
};

KORVEL_TEST_CLASS(PlaylistLibraryTest);
#include "tst_playlist_library.moc"
