/*
 * Pins the rules behind the playlist library: which groups and members pass a filter, how a member
 * moves within its playlist, which members can be played and how the history screen matches a
 * typed query. A small fixed library of three groups is built afresh for each row. Results are
 * flattened to "title:ids" strings, so a comparison shows both the groups kept and the members
 * left inside them.
 */
#include "features/home/domain/history_screen_search.h"
#include "features/home/domain/playlist_library_rules.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

using OptionalOrder = std::optional<QList<qint64>>;
Q_DECLARE_METATYPE(OptionalOrder)

namespace {

// Adds .mp4 to the title, which makes a completed member playable by default. The creation time is
// fixed at 1,800,000,000 seconds, 100 seconds before the "now" used in visibleGroups, so results
// do not depend on the clock.
DownloadEntity member(qint64 id, const QString& title, DownloadStatus status, const QString& platform = QStringLiteral("youtube"))
{
    DownloadEntity row;
    row.id = id;
    row.title = title;
    row.filename = title + QStringLiteral(".mp4");
    row.status = status;
    row.platform = platform;
    row.createdAt = Instant(std::chrono::seconds(1'800'000'000));
    return row;
}

PlaylistLibraryItem group(const QString& id, const QString& title, QList<DownloadEntity> downloads,
                          PlaylistLibraryKind kind = PlaylistLibraryKind::user)
{
    return PlaylistLibraryItem{id, title, kind, std::move(downloads)};
}

// "Road trip" holds a finished clip and a failed one from two sites; "Empty"
// has never had members; "Lectures" holds one queued clip.
QList<PlaylistLibraryItem> library()
{
    return {group(QStringLiteral("user_a"), QStringLiteral("Road trip"),
                  {member(1, QStringLiteral("Mountain pass"), DownloadStatus::completed),
                   member(2, QStringLiteral("Coast road"), DownloadStatus::failed, QStringLiteral("vimeo"))}),
            group(QStringLiteral("user_b"), QStringLiteral("Empty"), {}),
            group(QStringLiteral("pl1"), QStringLiteral("Lectures"),
                  {member(3, QStringLiteral("Élan vital"), DownloadStatus::queued)}, PlaylistLibraryKind::source)};
}

// A group without members ends in a bare colon, as in "Empty:", which tells it apart from a group
// that was filtered out.
QStringList shape(const QList<PlaylistLibraryItem>& items)
{
    QStringList out;
    for (const PlaylistLibraryItem& item : items) {
        QStringList ids;
        for (const DownloadEntity& row : item.downloads)
            ids << QString::number(row.id);
        out << item.title + QLatin1Char(':') + ids.join(QLatin1Char(','));
    }
    return out;
}

} // namespace

class PlaylistLibraryRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void visibleGroups_data()
    {
        QTest::addColumn<FilterState>("filter");
        QTest::addColumn<QStringList>("shown");
        FilterState none;
        QTest::newRow("no filter: all, the empty group too") << none
                                                             << QStringList{"Road trip:1,2", "Empty:", "Lectures:3"};
        FilterState platform;
        platform.selectedPlatform = VideoPlatform::vimeo;
        // Member 1 is from youtube and is removed from the group, while the group itself stays
        // because member 2 matches. Lectures loses its only member and goes too.
        QTest::newRow("platform keeps matching members, hides the empty group") << platform
                                                                                << QStringList{"Road trip:2"};
        FilterState status;
        status.statusFilters = {DownloadStatus::completed, DownloadStatus::queued};
        // Any one of the selected statuses is enough: completed keeps member 1 and queued keeps
        // member 3, while the failed member 2 is dropped.
        QTest::newRow("statuses") << status << QStringList{"Road trip:1", "Lectures:3"};
        FilterState titled;
        // The query is trimmed and compared without case. Member 1, "Mountain pass", does not
        // contain "road" itself, so its presence shows that a title match carries the whole group.
        titled.searchQuery = QStringLiteral("  ROAD ");
        QTest::newRow("title holds the search: every member stays") << titled << QStringList{"Road trip:1,2"};
        FilterState memberSearch;
        // The stored title starts with a capital É, so case folding has to work beyond ASCII.
        memberSearch.searchQuery = QStringLiteral("élan");
        QTest::newRow("search in a member, folded case") << memberSearch << QStringList{"Lectures:3"};
        FilterState emptyTitle;
        // A search can show an empty group through its title, while the platform and status
        // filters above hide it.
        emptyTitle.searchQuery = QStringLiteral("empt");
        QTest::newRow("the empty group by its title") << emptyTitle << QStringList{"Empty:"};
        FilterState watched;
        watched.watchFilter = WatchFilter::watched;
        QTest::newRow("watched: nothing is") << watched << QStringList{};
        FilterState wildcard;
        // No title contains a percent sign. If it were taken as a pattern, it would match
        // everything.
        wildcard.searchQuery = QStringLiteral("%");
        QTest::newRow("wildcards are text") << wildcard << QStringList{};
    }
    void visibleGroups()
    {
        QFETCH(FilterState, filter);
        QFETCH(QStringList, shown);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'100);
        QCOMPARE(shape(visiblePlaylistsForManager(library(), filter, now, {}, {})), shown);
    }

    void memberMoves_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("step");
        QTest::addColumn<OptionalOrder>("order");
        // A step of 1 swaps the member with its successor: 1 changes places with 2 and 3 stays
        // put.
        QTest::newRow("down") << qint64(1) << 1 << OptionalOrder(QList<qint64>{2, 1, 3});
        QTest::newRow("up") << qint64(3) << -1 << OptionalOrder(QList<qint64>{1, 3, 2});
        // A move past either end gives nullopt, not the unchanged list, so a caller can tell that
        // there is nothing to save. An unknown id gives the same answer.
        QTest::newRow("first cannot go up") << qint64(1) << -1 << OptionalOrder();
        QTest::newRow("last cannot go down") << qint64(3) << 1 << OptionalOrder();
        QTest::newRow("not a member") << qint64(9) << 1 << OptionalOrder();
    }
    void memberMoves()
    {
        QFETCH(qint64, id);
        QFETCH(int, step);
        QFETCH(OptionalOrder, order);
        QCOMPARE(movedPlaylistOrder({1, 2, 3}, id, step), order);
    }

    void playableMembers()
    {
        QVERIFY(isPlayableMember(member(1, QStringLiteral("a"), DownloadStatus::completed)));
        QVERIFY(!isPlayableMember(member(1, QStringLiteral("a"), DownloadStatus::downloading)));
        DownloadEntity photo = member(1, QStringLiteral("a"), DownloadStatus::completed);
        // Status and title stay as in the first check; only the file extension makes this
        // completed member unplayable.
        photo.filename = QStringLiteral("a.jpg");
        QVERIFY(!isPlayableMember(photo));
    }

    void historyScreenQueries_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("matches");
        QTest::newRow("blank matches all") << QStringLiteral("   ") << QString() << true;
        QTest::newRow("title, any case") << QStringLiteral("MOUNTAIN") << QString() << true;
        // The word is in neither the title nor the file name of the member, so the match must come
        // from the label passed in, again without regard to case.
        QTest::newRow("status label") << QStringLiteral("fertig") << QStringLiteral("Fertig") << true;
        QTest::newRow("mixed scripts") << QStringLiteral("привет") << QString() << false;
        // The literal is a single backslash after C++ escaping, and the member's text holds none.
        QTest::newRow("backslash is text") << QStringLiteral("\\") << QString() << false;
        // Ten thousand characters, far longer than the text searched, must simply not match.
        QTest::newRow("long text") << QString(10'000, QLatin1Char('x')) << QString() << false;
    }
    void historyScreenQueries()
    {
        QFETCH(QString, typed);
        QFETCH(QString, label);
        QFETCH(bool, matches);
        // The typed text goes through historyScreenQuery first and the matcher takes its result,
        // so a row covers both steps together.
        QCOMPARE(matchesHistoryScreenSearch(member(1, QStringLiteral("Mountain pass"), DownloadStatus::completed),
                                            historyScreenQuery(typed), label),
                 matches);
    }
};

KORVEL_TEST_CLASS(PlaylistLibraryRulesTest);
#include "tst_playlist_library_rules.moc"
