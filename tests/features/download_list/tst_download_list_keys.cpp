/*
 * Checks which action a key press leads to in the download list, and that keyboard focus stays
 * with an item rather than a row number. A table of cases runs against one fixed mixed list,
 * passing the key, the focused item's identity and what the surroundings can open, and compares
 * the whole decision. Further tests drive a controller over a real list model while its rows
 * change, and ask for decisions when the focused item or the whole list is absent. The table's row
 * numbers and ids refer to that fixed list, so the two must be changed together.
 */
#include "features/download_list/domain/download_list_keys.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "list_fixtures.h"
#include "list_view_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

// Lets both types travel through QTest's data columns, which hold values by meta-type. The macro
// specialises a Qt template, so it stands at global scope with full names, outside the anonymous
// namespace below.
Q_DECLARE_METATYPE(korvel::DownloadListKey)
Q_DECLARE_METATYPE(korvel::DownloadListKeyDecision::Kind)

namespace {

GroupedItem group(GroupedItemKind kind, const QString& id, QList<DownloadEntity> downloads)
{
    GroupedItem item;
    item.kind = kind;
    item.groupId = id;
    item.downloads = std::move(downloads);
    return item;
}

PlaylistExecutionListItem execution(const QString& id, QList<DownloadEntity> downloads)
{
    // Apart from the id, the session keeps its defaults, so a decision about this item can rest
    // only on the id and the downloads.
    PlaylistExecutionSession session;
    session.id = id;
    PlaylistExecutionListItem item;
    item.session = session;
    item.downloads = std::move(downloads);
    return item;
}

// One of each kind a key can land on, in list order.
QList<DownloadListItem> items()
{
    ExtractionProvisionalItem extraction;
    extraction.url = QStringLiteral("https://example.com/pending");
    // The position here is what the table's "focused" column means: 0 is download 1, 3 is
    // execution e1, 5 is the post. Inserting an item shifts the later cases, and appending one
    // changes which row is the last.
    return {SingleItem{download(1)},
            group(GroupedItemKind::ytSourcePlaylist, QStringLiteral("PL1"), {download(2), download(3)}),
            extraction,
            execution(QStringLiteral("e1"), {download(30)}),
            execution(QStringLiteral("e2"), {}),
            group(GroupedItemKind::tiktokPost, QStringLiteral("tiktok_post_9"), {download(40), download(41)})};
}

} // namespace

class DownloadListKeysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with decide() by the _data suffix and runs that once for each row. The
    // first five columns are input, the last four the expected decision, where -1 and an empty
    // string mean the decision leaves that part unset.
    void decide_data()
    {
        using K = DownloadListKey;
        using D = DownloadListKeyDecision::Kind;
        QTest::addColumn<DownloadListKey>("key");
        QTest::addColumn<int>("focused"); // -1: nothing focused
        QTest::addColumn<bool>("hasSelection");
        QTest::addColumn<bool>("opensExecutions");
        QTest::addColumn<bool>("opensPlaylists");
        QTest::addColumn<DownloadListKeyDecision::Kind>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("target");
        QTest::addColumn<qint64>("download"); // -1: none

        // Download 1 is focused and a selection exists, so both could be cleared. The selection
        // goes first; the next case has the same focus without a selection and clears the focus.
        QTest::newRow("escape clears the selection first") << K::escape << 0 << true << false << false << D::clearSelection << -1 << QString() << qint64(-1);
        QTest::newRow("then the focus") << K::escape << 0 << false << false << false << D::clearFocus << -1 << QString() << qint64(-1);
        QTest::newRow("down without focus takes the first") << K::down << -1 << false << false << false << D::focusIndex << 0 << QString() << qint64(-1);
        QTest::newRow("up without focus takes the first") << K::up << -1 << false << false << false << D::focusIndex << 0 << QString() << qint64(-1);
        QTest::newRow("down moves on") << K::down << 1 << false << false << false << D::focusIndex << 2 << QString() << qint64(-1);
        // The list has six items, so 5 is the last index. Moving down gives 5 again, neither
        // wrapping to 0 nor running past the end.
        QTest::newRow("down stays at the last") << K::down << 5 << false << false << false << D::focusIndex << 5 << QString() << qint64(-1);
        QTest::newRow("up stays at the first") << K::up << 0 << false << false << false << D::focusIndex << 0 << QString() << qint64(-1);
        QTest::newRow("enter without focus") << K::enter << -1 << false << true << true << D::ignored << -1 << QString() << qint64(-1);
        QTest::newRow("space without focus") << K::space << -1 << false << true << true << D::ignored << -1 << QString() << qint64(-1);
        QTest::newRow("other key") << K::other << 0 << false << true << true << D::ignored << -1 << QString() << qint64(-1);
        QTest::newRow("enter opens a single download") << K::enter << 0 << false << true << true << D::openDownload << -1 << QString() << qint64(1);
        QTest::newRow("space toggles a single download") << K::space << 0 << true << false << false << D::toggleSelection << -1 << QString() << qint64(1);
        // The target is the group id PL1 with "source:" in front, not the bare id, whereas an
        // execution's target further down is its plain id.
        QTest::newRow("enter opens a source playlist") << K::enter << 1 << false << true << true << D::openPlaylist << -1 << QStringLiteral("source:PL1") << qint64(-1);
        // With opensPlaylists false, enter falls back to the group's first member: {2, 3} gives
        // download 2.
        QTest::newRow("without a playlist opener its first download") << K::enter << 1 << false << true << false << D::openDownload << -1 << QString() << qint64(2);
        QTest::newRow("space on a group does nothing") << K::space << 1 << false << true << true << D::ignored << -1 << QString() << qint64(-1);
        QTest::newRow("enter on an extraction does nothing") << K::enter << 2 << false << true << true << D::ignored << -1 << QString() << qint64(-1);
        QTest::newRow("enter opens an execution") << K::enter << 3 << false << true << true << D::openExecution << -1 << QStringLiteral("e1") << qint64(-1);
        QTest::newRow("without an execution opener its first download") << K::enter << 3 << false << false << true << D::openDownload << -1 << QString() << qint64(30);
        // e2 holds no downloads, so the fallback has nothing to open and the key is ignored.
        QTest::newRow("an execution without downloads") << K::enter << 4 << false << false << true << D::ignored << -1 << QString() << qint64(-1);
        QTest::newRow("space on an execution does nothing") << K::space << 3 << false << true << true << D::ignored << -1 << QString() << qint64(-1);
        // Both openers are available, yet a post group opens download 40, the first of {40, 41}:
        // being a group is not enough to reach the playlist opener.
        QTest::newRow("enter on a post opens its first output") << K::enter << 5 << false << true << true << D::openDownload << -1 << QString() << qint64(40);
    }
    void decide()
    {
        QFETCH(DownloadListKey, key);
        QFETCH(int, focused);
        QFETCH(bool, hasSelection);
        QFETCH(bool, opensExecutions);
        QFETCH(bool, opensPlaylists);
        const QList<DownloadListItem> list = items();
        // decide() takes an identity rather than a row, so the table's index is translated here.
        // Any index that is not negative must lie within the list.
        const auto identity = focused < 0 ? std::nullopt : std::optional(DownloadListItems::identity(list[focused]));
        const DownloadListKeyDecision decision =
            DownloadListKeys::decide(key, list, identity, hasSelection, opensExecutions, opensPlaylists);
        QTEST(decision.kind, "kind");
        QTEST(decision.index, "index");
        // The decision's key is the text id of what to open, not the key pressed, hence the column
        // name "target".
        QTEST(decision.key, "target");
        QTEST(decision.download ? decision.download->id : qint64(-1), "download");
    }

    void focusFollowsItsItemThroughListChanges()
    {
        auto model = std::make_shared<DownloadListItemModel>(std::make_shared<DownloadProgressRegistry>());
        // Each call replaces the whole input without a record revision. The controller below
        // shares this model, so later calls change the rows under its focus.
        const auto show = [&model](const QList<DownloadEntity>& rows) {
            DownloadListAssemblyInput input;
            input.downloads = rows;
            model->setInput(input, {}, {});
        };
        show({download(3), download(2), download(1)});
        DownloadListController controller(fakeListDeps(model, std::make_shared<FakeCommandTarget>()));
        // Nothing is focused yet, so Down takes row 0, download_3. J then acts as a second Down
        // and reaches row 1, download_2.
        QVERIFY(controller.handleKey(Qt::Key_Down, false, nullptr));
        QVERIFY(controller.handleKey(Qt::Key_J, false, nullptr));
        QCOMPARE(controller.focusedIdentity(), QStringLiteral("download_2"));
        QVERIFY(!controller.handleKey(Qt::Key_Down, true, nullptr)); // key repeats pass on

        // Rows arriving above keep the focus on its download, at its new place.
        show({download(5), download(4), download(3), download(2), download(1)});
        // This also shows that the repeated Down above moved nothing, as it would have put the
        // focus on download_1.
        QCOMPARE(controller.focusedIdentity(), QStringLiteral("download_2"));
        QCOMPARE(controller.focusedIndex(), 3);
        // Its download leaving the list drops the focus.
        show({download(5), download(4), download(3), download(1)});
        // Row 3 still exists and now holds download_1, so a focus kept by row number would have
        // slid onto another download.
        QCOMPARE(controller.focusedIdentity(), QString());
        QCOMPARE(controller.focusedIndex(), -1);
    }

    void focusedIdentityGoneMeansNoPosition()
    {
        // An identity is given but no item has it. Enter is then ignored, although both openers
        // are available, instead of acting on some other row.
        const auto decision = DownloadListKeys::decide(DownloadListKey::enter, items(),
                                                       QStringLiteral("download_404"), false, true, true);
        QCOMPARE(decision.kind, DownloadListKeyDecision::Kind::ignored);
        // Down without focus normally takes row 0, but an empty list has none, so the result must
        // be ignored rather than focusIndex with 0.
        QCOMPARE(DownloadListKeys::decide(DownloadListKey::down, {}, std::nullopt, false, true, true).kind,
                 DownloadListKeyDecision::Kind::ignored);
    }
};

KORVEL_TEST_CLASS(DownloadListKeysTest);
#include "tst_download_list_keys.moc"
