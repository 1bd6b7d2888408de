/*
 * Checks the rules that turn a playlist execution and its items into what a detail dialog shows:
 * paging, item labels and actions, download ids, folder name, header line and card kind. The rules
 * are free functions called on values built in each test, so no state passes from one test to the
 * next. Where many cases share one check, a _data function lists them as rows and the function of
 * the same name runs once per row. QTEST compares a result straight with the named column, which
 * is why some columns are not fetched first.
 */
#include "features/playlists/domain/playlist_execution_detail_rules.h"
#include "playlist_test_metatypes.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
namespace Rules = PlaylistExecutionDetailRules;
using ItemState = PlaylistExecutionItemState;

// Lets the two enums be stored in test data columns, which keep their values by meta type.
Q_DECLARE_METATYPE(ItemState)
Q_DECLARE_METATYPE(Rules::ItemCardKind)

// What the execution detail dialog derives from an execution and its items.
class PlaylistExecutionDetailRulesTest : public QObject {
    Q_OBJECT

    static DownloadEntity download(qint64 id, const QString& kind = {}, const QString& post = {})
    {
        // Empty arguments leave the fields at their defaults, so download(3) is a plain download
        // that belongs to no post.
        DownloadEntity d;
        d.id = id;
        if (!kind.isEmpty())
            d.sourceKind = kind;
        if (!post.isEmpty())
            d.sourceSelectionId = post;
        return d;
    }

private Q_SLOTS:
    // Pages are numbered from 0, and a page past the end is brought back to the last one. The
    // resolved total is used when present, otherwise the reported one.
    void pagesCountTheKnownTotal_data()
    {
        QTest::addColumn<std::optional<qint64>>("resolved");
        QTest::addColumn<std::optional<qint64>>("reported");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<int>("shown");
        // Typed on purpose: a row value must have exactly the column's type, and a bare
        // std::nullopt does not.
        const std::optional<qint64> none;
        // Without any total there is still one page, shown as page 0.
        QTest::newRow("no totals") << none << none << 0 << 20 << 1 << 0;
        // 45 entries by 20 round up to 3 pages, so index 2 is the last valid one and is kept.
        QTest::newRow("45 by 20, last page") << std::optional<qint64>(45) << none << 2 << 20 << 3 << 2;
        // After switching to 50 per page the 45 entries fit on one page, so the old index 2 falls
        // back to 0.
        QTest::newRow("45 by 50 from page 3") << std::optional<qint64>(45) << none << 2 << 50 << 1 << 0;
        QTest::newRow("reported when unresolved") << none << std::optional<qint64>(21) << 1 << 20 << 2 << 1;
        // The resolved 10 gives one page and pulls index 3 back to 0. The reported 90 would have
        // given 9 pages and kept it.
        QTest::newRow("resolved wins") << std::optional<qint64>(10) << std::optional<qint64>(90) << 3 << 10 << 1 << 0;
        // 40 by 20 is exactly 2 pages; rounding up must not add an empty third.
        QTest::newRow("exact multiple") << std::optional<qint64>(40) << none << 1 << 20 << 2 << 1;
    }
    void pagesCountTheKnownTotal()
    {
        QFETCH(std::optional<qint64>, resolved);
        QFETCH(std::optional<qint64>, reported);
        QFETCH(int, page);
        QFETCH(int, pageSize);
        PlaylistExecutionSession execution;
        execution.resolvedTotal = resolved;
        execution.reportedTotal = reported;
        const Rules::Paging paging = Rules::paging(execution, page, pageSize);
        QTEST(paging.pageCount, "pageCount");
        QTEST(paging.shownPage, "shown");
    }

    // The label of a skeleton item depends on its trigger, fallback state, lease and scheduled
    // time. The rows for the other states leave those unset and are told by the state alone.
    void placeholdersTellTheItemState_data()
    {
        QTest::addColumn<ItemState>("state");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("lease");
        QTest::addColumn<bool>("scheduled");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("deletable");
        QTest::addColumn<bool>("retry");
        const QString live = QStringLiteral("liveWatch");
        QTest::newRow("waiting") << ItemState::skeleton << QString() << QString() << QString() << false
                                 << "playlistExecution.waiting" << false << false;
        // A lease or a scheduled time on an ordinary item changes nothing.
        QTest::newRow("ordinary with lease") << ItemState::skeleton << QString() << QString() << "app-1" << true
                                             << "playlistExecution.waiting" << false << false;
        // Lease and scheduled time are set as well, so the row shows that recovering comes before
        // both.
        QTest::newRow("live recovering") << ItemState::skeleton << live << "startup_grace_retry" << "app-1" << true
                                         << "playlistExecution.recovering" << false << false;
        // Without the fallback state the lease decides, and it comes before the scheduled time.
        QTest::newRow("live checking") << ItemState::skeleton << live << QString() << "app-1" << true
                                       << "playlistExecution.checkingLive" << false << false;
        // A lease owner made of spaces counts as no lease, so the item is waiting rather than
        // checking.
        QTest::newRow("live blank lease") << ItemState::skeleton << live << QString() << "  " << false
                                          << "playlistExecution.waitingForLive" << false << false;
        QTest::newRow("live scheduled") << ItemState::skeleton << live << QString() << QString() << true
                                        << "playlistExecution.waitingForLive" << false << false;
        QTest::newRow("enriching") << ItemState::enriching << QString() << QString() << QString() << false
                                   << "playlistExecution.loadingDetails" << false << false;
        QTest::newRow("extracting") << ItemState::extracting << QString() << QString() << QString() << false
                                    << "downloadStatus.extracting" << false << false;
        QTest::newRow("queued") << ItemState::queued << QString() << QString() << QString() << false
                                << "downloadStatus.queued" << false << false;
        QTest::newRow("downloading") << ItemState::downloading << QString() << QString() << QString() << false
                                     << "downloadStatus.active" << false << false;
        QTest::newRow("processing") << ItemState::postProcessing << QString() << QString() << QString() << false
                                    << "downloadStatus.postProcessing" << false << false;
        QTest::newRow("completed") << ItemState::completed << QString() << QString() << QString() << false
                                   << "downloadStatus.completed" << false << false;
        QTest::newRow("failed") << ItemState::failed << QString() << QString() << QString() << false
                                << "downloadStatus.failed" << true << true;
        // Shares label and actions with failed, though it is a state of its own.
        QTest::newRow("needs attention") << ItemState::needsAttention << QString() << QString() << QString() << false
                                         << "downloadStatus.failed" << true << true;
        QTest::newRow("missed") << ItemState::missed << QString() << QString() << QString() << false
                                << "playlistExecution.missed" << true << true;
        // Skipped items offer neither deletion nor retry, unlike missed ones, which offer both.
        QTest::newRow("skipped") << ItemState::skipped << QString() << QString() << QString() << false
                                 << "playlistExecution.skipped" << false << false;
        // The one state here where the two actions differ: it can be deleted but not retried.
        QTest::newRow("cancelled") << ItemState::cancelled << QString() << QString() << QString() << false
                                   << "downloadStatus.cancelled" << true << false;
        QTest::newRow("awaiting choice") << ItemState::awaitingChoice << QString() << QString() << QString() << false
                                         << "downloadStatus.awaitingChoice" << false << false;
    }
    void placeholdersTellTheItemState()
    {
        QFETCH(ItemState, state);
        QFETCH(QString, trigger);
        QFETCH(QString, fallback);
        QFETCH(QString, lease);
        QFETCH(bool, scheduled);
        QFETCH(QString, key);
        PlaylistExecutionItem item;
        item.state = state;
        // Empty columns leave the item's fields unset, so the rows also cover the absent case and
        // not just blank text.
        if (!trigger.isEmpty())
            item.triggerKind = trigger;
        if (!fallback.isEmpty())
            item.archiveFallbackState = fallback;
        if (!lease.isEmpty())
            item.probeLeaseOwnerId = lease;
        const Instant at(std::chrono::seconds(1'800'000'000));
        if (scheduled)
            item.scheduledStartAt = at;
        const Rules::ItemLabel label = Rules::itemLabel(item);
        QCOMPARE(label.key, key);
        // The time may appear only with the label for waiting on a live stream. "live scheduled"
        // expects it, while "ordinary with lease" and "live checking" have a scheduled time too
        // and must not show it.
        const bool showsTime = key == QLatin1String("playlistExecution.waitingForLive") && scheduled;
        QCOMPARE(label.scheduledStartAt, showsTime ? std::optional<Instant>(at) : std::nullopt);
        QTEST(Rules::isPlaceholderDeletable(item), "deletable");
        QTEST(Rules::offersItemRetry(item), "retry");
        // Progress belongs to the two preparing states alone; downloading and post-processing
        // items are expected to show none here.
        QCOMPARE(Rules::showsItemProgress(item), state == ItemState::enriching || state == ItemState::extracting);
    }

    // An item keeps a list of download ids and also a single one. The list's order is kept and the
    // single id is added at the end if the list lacks it.
    void downloadIdsPutTheColumnLastWhenNotListed()
    {
        PlaylistExecutionItem item;
        item.downloadIds = {7, 9};
        item.downloadId = 5;
        QCOMPARE(Rules::downloadIdsFor(item), (QList<qint64>{7, 9, 5}));
        // 9 is already in the list, so it must neither appear twice nor move.
        item.downloadId = 9;
        QCOMPARE(Rules::downloadIdsFor(item), (QList<qint64>{7, 9}));
        item.downloadIds.clear();
        item.downloadId.reset();
        QVERIFY(Rules::downloadIdsFor(item).isEmpty());
    }

    // Both parts are trimmed before joining, and a part that is then empty is left out together
    // with its slash. The execution's title is used only if both are empty.
    void thePlannedFolderNamesWhatIsKnown_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("both") << " /media/Library " << " Mix " << "/media/Library/Mix";
        QTest::newRow("destination") << "/media/Library" << "  " << "/media/Library";
        QTest::newRow("name") << "" << "Mix" << "Mix";
        QTest::newRow("neither: the title") << " " << "" << "Road trip";
    }
    void thePlannedFolderNamesWhatIsKnown()
    {
        QFETCH(QString, destination);
        QFETCH(QString, name);
        PlaylistExecutionSession execution;
        execution.title = QStringLiteral("Road trip");
        execution.destinationPath = destination;
        execution.requestedCollectionName = name;
        QTEST(Rules::plannedFolderLabel(execution), "label");
    }

    // The same execution is changed step by step, so each check depends on the values left by the
    // ones before. The order of preference shown is control failure, then waiting for
    // organization, then uploader, then nothing.
    void theHeaderLinePrefersAControlFailure()
    {
        PlaylistExecutionSession execution;
        execution.state = PlaylistExecutionState::active;
        execution.uploader = QStringLiteral("  Channel  ");
        execution.reportedTotal = 12;
        // The uploader is trimmed and the three numbers stay 0, although a total of 12 is known:
        // the count belongs to the waiting line.
        QCOMPARE(Rules::headerLine(execution, false), (Rules::HeaderLine{Rules::HeaderLineKind::uploader, 0, 0, 0,
                                                                         QStringLiteral("Channel")}));
        QCOMPARE(Rules::headerLine(execution, true).kind, Rules::HeaderLineKind::organizationWaiting);
        QCOMPARE(Rules::headerLine(execution, true).count, 12);
        // The failure travels as text in the error summary, so this also checks that the stored
        // form is read back with 3 succeeded and 2 failed.
        execution.errorSummary = PlaylistExecutionControlFailure{3, 2, std::nullopt}.toStoredSummary();
        // The waiting flag is still true here, which shows that the failure wins over it.
        const Rules::HeaderLine failure = Rules::headerLine(execution, true);
        QCOMPARE(failure.kind, Rules::HeaderLineKind::controlFailure);
        QCOMPARE(failure.succeeded, 3);
        QCOMPARE(failure.failed, 2);
        // The summary must be cleared first, or the failure would still take the line and hide the
        // blank uploader case.
        execution.errorSummary.reset();
        execution.uploader = QStringLiteral(" ");
        QCOMPARE(Rules::headerLine(execution, false).kind, Rules::HeaderLineKind::none);
    }

    // The post column is filled only for the card that groups one post; all other kinds expect an
    // empty post id.
    void cardsFollowTheItemsDownloads_data()
    {
        QTest::addColumn<QList<DownloadEntity>>("downloads");
        QTest::addColumn<Rules::ItemCardKind>("kind");
        QTest::addColumn<QString>("post");
        const QString tiktok = QStringLiteral("tiktok_post");
        QTest::newRow("none") << QList<DownloadEntity>{} << Rules::ItemCardKind::placeholder << QString();
        // A single output stays a single card without a post id, even though the download itself
        // names the post p1.
        QTest::newRow("one post output") << QList<DownloadEntity>{download(1, tiktok, "p1")} << Rules::ItemCardKind::single
                                         << QString();
        // The third download has no kind and no post. It does not break up the group: the two
        // outputs of p1 still decide the card.
        QTest::newRow("one post, three outputs")
            << QList<DownloadEntity>{download(1, tiktok, "p1"), download(2, tiktok, "p1"), download(3)}
            << Rules::ItemCardKind::tiktokPost << "p1";
        // Two different post ids cannot share a card, so the downloads are shown as several.
        QTest::newRow("two posts") << QList<DownloadEntity>{download(1, tiktok, "p1"), download(2, tiktok, "p2")}
                                   << Rules::ItemCardKind::several << QString();
        // Downloads without a post give nothing to group by, so two of them are several as well.
        QTest::newRow("plain downloads") << QList<DownloadEntity>{download(1), download(2)} << Rules::ItemCardKind::several
                                         << QString();
    }
    void cardsFollowTheItemsDownloads()
    {
        QFETCH(QList<DownloadEntity>, downloads);
        const Rules::ItemCards cards = Rules::itemCards(downloads);
        QTEST(cards.kind, "kind");
        QTEST(cards.postId, "post");
    }
};

KORVEL_TEST_CLASS(PlaylistExecutionDetailRulesTest);
#include "tst_playlist_execution_detail_rules.moc"
