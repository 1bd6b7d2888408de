/*
 * Checks how downloads, sessions, memberships and history entries turn into the ordered items of
 * the list, and how those items are identified, counted and copied. Several slots feed a builder
 * and compare the identity strings of the result, which covers grouping and order in one step. A
 * group stands where its first member stood in the input, while the members inside follow an order
 * of their own. The last slots cover the item type, whose rarer kinds share storage, and the key
 * made from an identity text.
 */
#include "features/download_list/domain/download_list_builders.h"
#include "list_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

// Qt Test passes column values through QVariant, so the types used as columns are registered here,
// outside any namespace and ahead of the slots that use them.
Q_DECLARE_METATYPE(QList<korvel::DownloadEntity>)
Q_DECLARE_METATYPE(korvel::DownloadStatus)

namespace {

// Keeps the order of the items, so a comparison of the lists fails on a wrong position as well as
// on a wrong or missing item.
QStringList itemIdentities(const QList<DownloadListItem>& items)
{
    QStringList out;
    for (const DownloadListItem& item : items)
        out << DownloadListItems::identity(item);
    return out;
}

// The kind is left at its default, ytSourcePlaylist, which the identity check near the end relies
// on.
GroupedItem groupOf(QList<DownloadEntity> downloads)
{
    GroupedItem group;
    group.downloads = std::move(downloads);
    group.groupId = QStringLiteral("g");
    return group;
}

} // namespace

class DownloadListItemsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With no downloads and no session the list is empty. A session alone still gets its item, so
    // it is visible before its first download exists.
    void emptyInputGivesOnlyTheSessionItem()
    {
        QVERIFY(DownloadListBuilders::buildDownloadListItems({}, std::nullopt, true, {}).isEmpty());
        PlaylistSession session;
        session.playlistId = QStringLiteral("batch_7");
        const auto items = DownloadListBuilders::buildDownloadListItems({}, session, true, {});
        QCOMPARE(items.size(), 1);
        QVERIFY(itemAs<PlaylistSessionItem>(items.first()).downloads.isEmpty());
        QCOMPARE(itemIdentities(items), QStringList{QStringLiteral("group_batch_batch_7")});
    }

    // The input mixes the groups on purpose: post_a holds 9 and 5, yt_PL1 holds 3 and 6, and the
    // carousel of g/1 holds 4 and 7, with other rows in between.
    void groupsTikTokPostsCarouselsAndSources()
    {
        const QString yt = QStringLiteral("yt_PL1");
        const QList<DownloadEntity> input = {
            download(1),
            tiktokPart(download(9), QStringLiteral("tiktok_post_a")),
            inPlaylist(download(3, DownloadStatus::completed, QStringLiteral("b.mp4")), yt + QStringLiteral("__sel_0123456789abcdef"), 2),
            galleryImage(4, QStringLiteral("https://g/1"), QStringLiteral("2.jpg")),
            tiktokPart(download(5), QStringLiteral("tiktok_post_a")),
            inPlaylist(download(6, DownloadStatus::completed, QStringLiteral("a.mp4")), yt + QStringLiteral("__sel_fedcba9876543210"), std::nullopt),
            galleryImage(7, QStringLiteral("https://g/1"), QStringLiteral("1.jpg")),
            galleryImage(8, QStringLiteral("https://g/2"), QStringLiteral("x.gif")),
            tiktokPart(download(10), QStringLiteral("tiktok_post_b")),
        };
        const auto items = DownloadListBuilders::buildDownloadListItems(input, std::nullopt, true, {});
        // Each group appears once, at the place of its first member. Image 8 and part 10 have no
        // partner in the input, so they stay single downloads instead of becoming groups of one.
        QCOMPARE(itemIdentities(items), (QStringList{QStringLiteral("download_1"),
                                                 QStringLiteral("group_tiktokPost_tiktok_post_a"),
                                                 QStringLiteral("group_ytSourcePlaylist_yt_PL1"),
                                                 QStringLiteral("group_imageCarousel_https://g/1"),
                                                 QStringLiteral("download_8"), QStringLiteral("download_10")}));
        const auto& post = itemAs<GroupedItem>(items[1]);
        QCOMPARE(post.downloads.first().id, 5); // lowest id first, and it titles the post
        QCOMPARE(post.title, QStringLiteral("Clip 5"));
        const auto& source = itemAs<GroupedItem>(items[2]);
        QCOMPARE(source.downloads.size(), 2); // both selections share one group
        QCOMPARE(source.downloads.first().id, 3); // indexed before unindexed
        const auto& carousel = itemAs<GroupedItem>(items[3]);
        // Images are ordered by file name: 1.jpg belongs to download 7 and still comes before
        // 2.jpg of download 4, which has the lower id and the earlier place.
        QCOMPARE(carousel.downloads.first().filename, QStringLiteral("1.jpg"));
    }

    // With source grouping off, the members stay next to each other but become single items. The
    // block starts where download 1 stood, which puts 2 and 4 behind it.
    void ungroupedSourcesUnrollAtTheirFirstMember()
    {
        const QString yt = QStringLiteral("yt_PL9");
        const QList<DownloadEntity> input = {
            inPlaylist(download(1, DownloadStatus::completed, QStringLiteral("c.mp4")), yt, 3), download(2),
            inPlaylist(download(3, DownloadStatus::completed, QStringLiteral("b.mp4")), yt, 1), download(4),
            inPlaylist(download(5, DownloadStatus::completed, QStringLiteral("a.mp4")), yt, 1)};
        const auto items = DownloadListBuilders::buildDownloadListItems(input, std::nullopt, false, {});
        // Index 1 comes before index 3. Downloads 5 and 3 share index 1, and a.mp4 goes ahead of
        // b.mp4 although its id is higher and it came later in the input.
        QCOMPARE(itemIdentities(items), (QStringList{QStringLiteral("download_5"), QStringLiteral("download_3"),
                                                 QStringLiteral("download_1"), QStringLiteral("download_2"),
                                                 QStringLiteral("download_4")}));
    }

    // The playlist block opens at download 2, the first member met in the input, and then lists 4
    // at position 0 and 2 at position 1. Downloads 1 and 3 keep their places around it.
    void userPlaylistsUnrollInPositionOrder()
    {
        const QList<DownloadEntity> input = {download(1), download(2), download(3), download(4)};
        // The membership of download 99 has no matching download in the input and must not produce
        // an item.
        const QList<UserPlaylistMembership> memberships = {{4, QStringLiteral("p"), QStringLiteral("P"), 0},
                                                           {2, QStringLiteral("p"), QStringLiteral("P"), 1},
                                                           {99, QStringLiteral("p"), QStringLiteral("P"), 2}};
        const auto items = DownloadListBuilders::buildDownloadListItems(input, std::nullopt, false, memberships);
        QCOMPARE(itemIdentities(items), (QStringList{QStringLiteral("download_1"), QStringLiteral("download_4"),
                                                 QStringLiteral("download_2"), QStringLiteral("download_3")}));
    }

    // Each mixed row lists the losing status first, so a result that simply took the first member
    // would fail.
    void aggregateStatus_data()
    {
        QTest::addColumn<QList<DownloadEntity>>("members");
        QTest::addColumn<DownloadStatus>("expected");
        QTest::newRow("running outranks failed")
            << QList<DownloadEntity>{download(1, DownloadStatus::failed), download(2, DownloadStatus::downloading)}
            << DownloadStatus::downloading;
        QTest::newRow("failed outranks paused")
            << QList<DownloadEntity>{download(1, DownloadStatus::paused), download(2, DownloadStatus::failed)}
            << DownloadStatus::failed;
        QTest::newRow("waiting outranks failed")
            << QList<DownloadEntity>{download(1, DownloadStatus::failed), download(2, DownloadStatus::queued)}
            << DownloadStatus::queued;
        QTest::newRow("all completed") << QList<DownloadEntity>{download(1), download(2)} << DownloadStatus::completed;
        // A group without members counts as completed, so callers get a status even when the list
        // is empty.
        QTest::newRow("no member") << QList<DownloadEntity>{} << DownloadStatus::completed;
    }

    void aggregateStatus()
    {
        QFETCH(QList<DownloadEntity>, members);
        QFETCH(DownloadStatus, expected);
        QCOMPARE(int(groupOf(members).aggregateStatus()), int(expected));
    }

    // The three sources are tried from strongest to weakest: an active session, a summary in which
    // every output is completed, then the members. The slot adds them in reverse, so each step has
    // to override the one before.
    void summaryAndSessionDecideBeforeMembers()
    {
        GroupedItem group = groupOf({download(1, DownloadStatus::failed)});
        DownloadHistoryEntrySummary summary;
        summary.outputCount = 3;
        summary.completedCount = 3;
        group.historySummary = summary;
        // The summary says 3 of 3 are completed, and this outweighs the one failed member in the
        // group.
        QCOMPARE(int(group.aggregateStatus()), int(DownloadStatus::completed));
        summary.completedCount = 2; // falls through to the members
        group.historySummary = summary;
        QCOMPARE(int(group.aggregateStatus()), int(DownloadStatus::failed));
        PlaylistSession session;
        session.isActive = true;
        session.phase = PlaylistSessionPhase::selecting;
        group.session = session;
        // A session still selecting its entries reads as pending, although the member has failed
        // and the summary is incomplete.
        QCOMPARE(int(group.aggregateStatus()), int(DownloadStatus::pending));
    }

    // The session's own counters are combined with the members without counting a download twice.
    // The session value is changed locally and assigned again before each check so that the group
    // sees the change.
    void countsWithASession()
    {
        GroupedItem group = groupOf({download(7, DownloadStatus::failed), download(9, DownloadStatus::failed)});
        PlaylistSession session;
        session.failed = 3;
        session.failureDownloadIds = {7};
        group.session = session;
        // The session reports 3 failures and names download 7 among them. Only download 9 is added
        // on top, giving 4 and not 5.
        QCOMPARE(group.failedCount(), 4);
        session.total = 10;
        group.session = session;
        // The session's total of 10 outweighs the two members present.
        QCOMPARE(group.expectedCount(), 10);
        session.skipped = 20;
        group.session = session;
        QCOMPARE(group.processedCount(), 10); // never above the expected count
    }

    // The number of outputs decides the form of a post: one output becomes a plain download, two
    // become a group, and zero stays a group too.
    void historyEntriesBecomeItems()
    {
        DownloadHistoryEntry single;
        single.kind = DownloadHistoryEntryKind::tiktokPost;
        single.representative = download(1);
        single.summary.outputCount = 1;
        DownloadHistoryEntry post = single;
        post.summary.outputCount = 2;
        post.groupId = QStringLiteral("tiktok_post_x");
        DownloadHistoryEntry empty = post;
        empty.summary.outputCount = 0;
        DownloadHistoryEntry batch;
        batch.kind = DownloadHistoryEntryKind::sourceGroup;
        batch.groupId = QStringLiteral("batch_1");
        batch.representative = download(2);
        const auto items = DownloadListBuilders::buildPagedDownloadListItems({single, post, empty, batch});
        // Two entries with the same group id give two items, since entries are not merged here.
        // The batch entry arrives as a source group, and its batch_1 id turns it into the batch
        // kind.
        QCOMPARE(itemIdentities(items), (QStringList{QStringLiteral("download_1"),
                                                 QStringLiteral("group_tiktokPost_tiktok_post_x"),
                                                 QStringLiteral("group_tiktokPost_tiktok_post_x"),
                                                 QStringLiteral("group_batch_batch_1")}));
        QCOMPARE(DownloadListBuilders::selectableDownloadsFromHistoryEntries({single, post, batch}).size(), 1);
        // Every entry hands over its representative, so download 1 is in the result twice. Only
        // one download is selectable from the same entries.
        QCOMPARE(DownloadListBuilders::downloadsFromHistoryEntries({single, post, batch}).size(), 3);
    }

    void pendingExecutions()
    {
        // The time is fixed and passed to the builder, so the ages below are exact and the edge of
        // the limit can be checked to the second.
        const Instant now = Instant(std::chrono::seconds(1'700'000'000));
        const auto execution = [&](const char* id, PlaylistExecutionState state, std::chrono::seconds age) {
            PlaylistExecutionSession s;
            s.id = QString::fromLatin1(id);
            s.state = state;
            s.historyProjection = QStringLiteral("item");
            s.createdAt = now - age;
            return s;
        };
        // An active execution is kept up to and including 600 seconds and dropped at 601. One
        // still queueing is kept after 24 hours, and a completed one is dropped even when it is a
        // second old.
        const QList<PlaylistExecutionSession> sessions = {
            execution("old-active", PlaylistExecutionState::active, std::chrono::seconds(601)),
            execution("fresh-active", PlaylistExecutionState::active, std::chrono::seconds(600)),
            execution("queueing", PlaylistExecutionState::queueing, std::chrono::hours(24)),
            execution("done", PlaylistExecutionState::completed, std::chrono::seconds(1))};
        const auto items = DownloadListBuilders::buildPendingExecutionItems(sessions, {}, now);
        QStringList ids;
        for (const auto& item : items)
            ids << item.session->id;
        QCOMPARE(ids, (QStringList{QStringLiteral("fresh-active"), QStringLiteral("queueing")}));
    }

    // The rarer kinds are held behind a shared pointer: a list item is the
    // size of a single one, a copy shares the value, and changing one copy
    // leaves the others as they were.
    void rareKindsAreSharedAndCopiedOnChange()
    {
        // The extra pointer's worth of space leaves room for the variant's index and its
        // alignment. Holding a rarer kind by value would make every item as large as the largest
        // kind.
        QVERIFY(sizeof(DownloadListItem) <= sizeof(SingleItem) + sizeof(void*));
        const DownloadListItem original = groupOf({download(1), download(2)});
        DownloadListItem copy = original;
        // Equal addresses prove that the value is shared. The copy has to be read through
        // as_const, because the non-const itemIf separates the value and the addresses would then
        // differ.
        QCOMPARE(itemIf<GroupedItem>(std::as_const(copy)), itemIf<GroupedItem>(original));
        QVERIFY(holdsItem<GroupedItem>(copy));
        QVERIFY(!holdsItem<SingleItem>(copy));
        QVERIFY(!itemIf<PlaylistSessionItem>(copy));

        // Reaching a shared value to change it copies it first.
        itemIf<GroupedItem>(copy)->downloads.removeLast();
        // The removal gave the copy a value of its own, so the original still has both downloads.
        QVERIFY(itemIf<GroupedItem>(std::as_const(copy)) != itemIf<GroupedItem>(original));
        QCOMPARE(itemAs<GroupedItem>(copy).downloads.size(), 1);
        QCOMPARE(itemAs<GroupedItem>(original).downloads.size(), 2);
        QVERIFY(!(copy == original));
        itemIf<GroupedItem>(copy)->downloads.append(download(2));
        // Equality looks at the contents: the two values are stored apart now, yet they match
        // again once download 2 is back.
        QVERIFY(copy == original);
        // Asking for the wrong kind throws here, while itemIf returns null for it, as checked
        // above for the session item.
        QVERIFY_THROWS_EXCEPTION(std::bad_variant_access, itemAs<ExtractionProvisionalItem>(copy));
        QCOMPARE(DownloadListItems::downloadsFor(copy).size(), 2);
        QCOMPARE(DownloadListItems::identity(copy), DownloadListItems::groupIdentity(GroupedItemKind::ytSourcePlaylist,
                                                                                     QStringLiteral("g")));
    }

    // The list keeps a single download's identity as its id: a text reads
    // back as the key of the item it names, and only the exact text of a
    // download's identity names that download.
    void itemKeysMatchTheirTexts_data() {
        // The column keeps the text exactly as given, since that is what the key has to return
        // later.
        QTest::addColumn<QString>("text");
        // Because -1 marks a text key, a download whose id really is -1 can't be a row here.
        QTest::addColumn<qint64>("id"); // -1: the key is its text
        QTest::newRow("download") << QStringLiteral("download_42") << qint64(42);
        QTest::newRow("download 0") << QStringLiteral("download_0") << qint64(0);
        // The minus sign is part of the exact text of this id, so the text names a download.
        QTest::newRow("negative id") << QStringLiteral("download_-3") << qint64(-3);
        // This would parse as 42, but the identity of download 42 is written without the zero.
        // Treating both as one key would lose the original text, so it stays a text key.
        QTest::newRow("leading zero") << QStringLiteral("download_042") << qint64(-1);
        QTest::newRow("plus sign") << QStringLiteral("download_+42") << qint64(-1);
        QTest::newRow("space") << QStringLiteral("download_ 42") << qint64(-1);
        QTest::newRow("no id") << QStringLiteral("download_") << qint64(-1);
        // The number does not fit in a qint64, so it must stay text instead of wrapping round to
        // some other id.
        QTest::newRow("beyond 64 bits") << QStringLiteral("download_99999999999999999999") << qint64(-1);
        QTest::newRow("group") << DownloadListItems::groupIdentity(GroupedItemKind::batch,
                                                                   QStringLiteral("7"))
                               << qint64(-1);
        QTest::newRow("empty") << QString() << qint64(-1);
    }

    // Runs the same checks on both sorts of key: the text survives the round trip, equality and
    // hash agree, and the key works in a hash table.
    void itemKeysMatchTheirTexts() {
        QFETCH(QString, text);
        QFETCH(qint64, id);
        const DownloadItemKey key = DownloadItemKey::ofText(text);
        QCOMPARE(key.text(), text);
        QCOMPARE(key.isDownload(), id != -1);
        if (id != -1) {
            QVERIFY(key == DownloadItemKey::ofDownload(id));
            // Equal keys must hash alike under the same seed, or a key made from text would miss
            // an entry stored under the id.
            QCOMPARE(qHash(key, 5), qHash(DownloadItemKey::ofDownload(id), 5));
            QVERIFY(DownloadListItems::key(SingleItem{download(id)}) == key);
        } else {
            // This matters most for the rows with a leading zero, a plus sign or a space, which a
            // loose number parser would take for 42.
            QVERIFY(!(key == DownloadItemKey::ofDownload(42)));
        }
        QVERIFY(key == DownloadItemKey::ofText(QString(text)));
        // A key made without a text is the empty text's.
        QCOMPARE(key == DownloadItemKey(), text.isEmpty());
        const DownloadItemKey copy = key;
        QVERIFY(copy == key);
        QCOMPARE(copy.text(), text);
        // The lookup uses a second key built from the same text, so it has to succeed through hash
        // and equality. No row uses id 43, which makes it a sure miss that returns the default of
        // -1.
        DownloadItemKeyHash<int> slots;
        slots.insert(key, 1);
        QCOMPARE(slots.value(DownloadItemKey::ofText(text), -1), 1);
        QCOMPARE(slots.value(DownloadItemKey::ofDownload(43), -1), -1);
    }
};

KORVEL_TEST_CLASS(DownloadListItemsTest);
#include "tst_download_list_items.moc"
