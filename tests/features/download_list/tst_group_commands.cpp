/*
 * Runs the group commands (retry, pause, resume, start, cancel, open folder, copy link) against a
 * recording target and checks both the calls it logs and the snack bar text that results. A group
 * with a history entry gets its members page by page from FakeMemberHistory, while one without it
 * gets them from the target's current downloads, so most tests choose the path by setting or
 * resetting that entry. init() replaces the shared fakes before each test, commands() wires them
 * into a fresh GroupCommands, and waitTask() runs the returned task before anything is compared.
 * The order of entries in the target's call log is part of what is tested.
 */
#include "support/english_translations.h"
#include "recording_studio_launcher.h"
#include "fake_command_target.h"
#include "fake_desktop_links.h"
#include "fake_file_check.h"
#include "features/download_list/presentation/group_commands.h"
#include "list_fixtures.h"
#include "snack_bar_feedback.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

// The history's member pages over a fixed list, in the repository's order
// and page size; records the size of every page it hands out.
struct FakeMemberHistory {
    // Ids must be unique and include the id of any cursor passed in, because page() finds its
    // place by id alone.
    QList<DownloadEntity> members;
    // One entry per read, with -1 for a read that threw. Its length is also the number of the next
    // read, which load() compares with failAtRead.
    QList<int> pageSizes;
    // The default of -1 never equals a list size, so no read fails unless a test sets this.
    int failAtRead = -1; // the read (0-based) that throws

    // Finds the cursor's member and starts one past it. With 450 members and a cursor at id 200,
    // the scan stops at index 199, from becomes 200, and the page holds ids 201 to 400. Without a
    // cursor the page starts at index 0. An id that is not in the list would run the scan past the
    // end.
    DownloadHistoryMemberPage page(const std::optional<DownloadHistoryMemberCursor>& cursor) {
        qsizetype from = 0;
        while (cursor && members.at(from).id != cursor->id)
            ++from;
        from += cursor ? 1 : 0;
        DownloadHistoryMemberPage page;
        page.downloads = members.mid(from, 200);
        // The strict comparison keeps a list that ends exactly on a page from promising another: 0
        // + 200 < 200 is false, so 200 members make one page and no empty second one.
        page.hasMore = from + 200 < members.size();
        if (page.hasMore) {
            const DownloadEntity& last = page.downloads.last();
            // Only the id is read back by page(); the other fields just fill in the cursor.
            page.nextCursor = DownloadHistoryMemberCursor{false, last.playlistIndex, last.createdAt, last.id};
        }
        return page;
    }
    // The co_return makes this a coroutine, so the exception is stored in the task and comes out
    // where the task is awaited, not at the call. The cursor is taken by value so that it lives in
    // the coroutine's own frame.
    QCoro::Task<DownloadHistoryMemberPage> load(std::optional<DownloadHistoryMemberCursor> cursor) {
        if (pageSizes.size() == failAtRead) {
            // Recorded before the throw so that the failed read counts too. A further read would
            // then be number 2, succeed, and show up as an extra entry.
            pageSizes << -1;
            throw std::runtime_error("database is locked");
        }
        DownloadHistoryMemberPage next = page(cursor);
        pageSizes << int(next.downloads.size());
        co_return next;
    }
};

// The group lists a single download even when the history holds hundreds, so a test that sees all
// members retried knows they came from the history pages. Tests that need a live group call
// historyEntry.reset() on the result.
GroupedItem historyGroup(qint64 representative) {
    GroupedItem group;
    group.kind = GroupedItemKind::ytSourcePlaylist;
    group.groupId = QStringLiteral("yt_PL1");
    group.downloads = {
        inPlaylist(download(representative, DownloadStatus::failed), QStringLiteral("yt_PL1"), 1)};
    DownloadHistoryEntry entry;
    entry.kind = DownloadHistoryEntryKind::sourceGroup;
    group.historyEntry = entry;
    return group;
}

} // namespace

class GroupCommandsTest : public QObject {
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<ManualTimerSource> m_timers;
    std::unique_ptr<AppSnackBar> m_bar;
    std::shared_ptr<FakeCommandTarget> m_target;
    std::shared_ptr<FakeMemberHistory> m_history;
    // Stands for the card that issues a command; toastLeftOutOnceTheCardIsGone passes a null
    // pointer in its place.
    std::unique_ptr<QObject> m_view;
    std::unique_ptr<EnglishTranslations> m_english;

    // Builds a new object for each call. In waitTask(commands().x(...)) the temporary lasts until
    // the full expression ends, so it outlives the task being waited for. Only the target, the
    // page loader and the feedback are supplied, which is why the folder and link test assembles
    // its own set.
    GroupCommands commands() {
        const auto history = m_history;
        return GroupCommands(
            {m_target,
             [history](DownloadHistoryEntry, std::optional<DownloadHistoryMemberCursor> cursor) {
                 // The entry is ignored because the fake holds one history. The captured shared
                 // pointer keeps that history alive as long as the loader.
                 return history->load(cursor);
             },
             feedbackOn(m_bar.get())});
    }
    // Gives an empty string when nothing is showing, so comparing with "" checks that no toast
    // appeared.
    QString toast() const { return m_bar->showing() ? m_bar->current().message : QString(); }
    // Id and playlist index both run from 1 to count, which lets tests name members by position.
    void fillHistory(int count, DownloadStatus status) {
        for (int i = 1; i <= count; ++i)
            m_history->members << inPlaylist(download(i, status), QStringLiteral("yt_PL1"), i);
    }
    int bulkRetryCalls() const { return int(m_target->calls.filter(QStringLiteral("bulkRetry")).size()); }

private Q_SLOTS:
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }
    // Qt Test calls this before every test function and again for every data row, so call logs,
    // page records and toasts never carry over. The clock comes first because the timers and the
    // bar are built on it.
    void init() {
        m_clock = std::make_shared<ManualClock>();
        m_timers = std::make_shared<ManualTimerSource>(m_clock);
        m_bar = std::make_unique<AppSnackBar>(m_clock, m_timers);
        m_target = std::make_shared<FakeCommandTarget>();
        m_history = std::make_shared<FakeMemberHistory>();
        m_view = std::make_unique<QObject>();
    }

    // Ten members are refused in each row, so the expected successes are members minus 10, as in
    // 450 - 10 = 440. The 200 and 201 rows sit on either side of the page limit: the first must
    // not cause a second read, the second must fetch a page of one.
    void historyRetryPagesThroughEveryMember_data() {
        QTest::addColumn<int>("members");
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<QString>("expected");
        QTest::newRow("450 in three pages") << 450 << QList<int>{200, 200, 50} << "440 succeeded, 10 failed";
        QTest::newRow("exactly one full page") << 200 << QList<int>{200} << "190 succeeded, 10 failed";
        QTest::newRow("one past a page") << 201 << QList<int>{200, 1} << "191 succeeded, 10 failed";
    }
    void historyRetryPagesThroughEveryMember() {
        QFETCH(int, members);
        QFETCH(QList<int>, pages);
        QFETCH(QString, expected);
        fillHistory(members, DownloadStatus::failed);
        QSet<qint64> accepted;
        for (qint64 id = 11; id <= members; ++id)
            accepted.insert(id);
        // Ids 1 to 10 all fall on the first page, so the 10 failures have to survive the later
        // pages' results to appear in the toast.
        m_target->acceptOnly = accepted; // the first ten are refused
        waitTask(
            commands().retryFailed(m_view.get(), historyGroup(1), GroupCommands::RetryReport::refusalsOnly));
        QCOMPARE(m_history->pageSizes, pages);
        QCOMPARE(bulkRetryCalls(), pages.size());
        // Every member is retried once, in the history's order.
        QStringList retried;
        // A log entry looks like "bulkRetry 1,2,3": the part after the space is split at the
        // commas, and the ids of all pages are joined in call order.
        for (const QString& call : m_target->calls.filter(QStringLiteral("bulkRetry")))
            retried += call.section(QLatin1Char(' '), 1).split(QLatin1Char(','));
        QCOMPARE(retried.size(), members);
        QCOMPARE(retried.first(), QStringLiteral("1"));
        QCOMPARE(retried.last(), QString::number(members));
        QCOMPARE(toast(), expected);
        QCOMPARE(m_bar->current().kind, int(AppSnackBar::Warning));
    }

    // An outcome report speaks in both cases, while refusalsOnly stays silent when everything was
    // accepted. Once something is refused, both give the same tally. The report is stored as an
    // int and cast back in the test.
    void retryTallyDecidesTheToast_data() {
        QTest::addColumn<int>("report");
        QTest::addColumn<bool>("someRefused");
        QTest::addColumn<QString>("expected");
        QTest::newRow("image card, all accepted")
            << int(GroupCommands::RetryReport::outcome) << false << "Retrying 6 downloads";
        QTest::newRow("image card, some refused")
            << int(GroupCommands::RetryReport::outcome) << true << "5 succeeded, 1 failed";
        QTest::newRow("grid card, all accepted")
            << int(GroupCommands::RetryReport::refusalsOnly) << false << "";
        QTest::newRow("grid card, some refused")
            << int(GroupCommands::RetryReport::refusalsOnly) << true << "5 succeeded, 1 failed";
    }
    // Members 4 to 200 are completed, so the first page must yield a retry of just 1, 2 and 3, and
    // the second one of 201 to 203. The tally adds up across pages: with 203 refused it is 3 + 2 =
    // 5 succeeded and 0 + 1 = 1 failed.
    void retryTallyDecidesTheToast() {
        QFETCH(int, report);
        QFETCH(bool, someRefused);
        QFETCH(QString, expected);
        // Two pages, answered (3, 0) and (2, 1) when one is refused.
        for (int i = 1; i <= 200; ++i)
            m_history->members << download(i, i <= 3 ? DownloadStatus::failed : DownloadStatus::completed);
        for (int i = 201; i <= 203; ++i)
            m_history->members << download(i, DownloadStatus::failed);
        // Left unset, the target accepts every id, which gives the 6 of the "Retrying 6 downloads"
        // row.
        if (someRefused)
            m_target->acceptOnly = QSet<qint64>{1, 2, 3, 201, 202};
        waitTask(commands().retryFailed(m_view.get(), historyGroup(1), GroupCommands::RetryReport(report)));
        QCOMPARE(toast(), expected);
        QCOMPARE(m_target->calls,
                 (QStringList{QStringLiteral("bulkRetry 1,2,3"), QStringLiteral("bulkRetry 201,202,203")}));
    }

    // The first page of 200 is answered with ids 1 to 190 accepted and 191 to 200 refused, then
    // the second read throws. The command must still finish and report 190 and 10; the 250 members
    // it never read count neither way.
    void failedPageEndsTheRetryWithItsCountsSoFar() {
        fillHistory(450, DownloadStatus::failed);
        // An empty set has to be assigned first, because the loop inserts through the optional.
        // Empty also differs from unset: it refuses every id.
        m_target->acceptOnly = QSet<qint64>{};
        for (qint64 id = 1; id <= 190; ++id)
            m_target->acceptOnly->insert(id);
        m_history->failAtRead = 1;
        waitTask(commands().retryFailed(m_view.get(), historyGroup(1), GroupCommands::RetryReport::outcome));
        QCOMPARE(m_history->pageSizes, (QList<int>{200, -1})); // no third read
        QCOMPARE(bulkRetryCalls(), 1);
        QCOMPARE(toast(), QStringLiteral("190 succeeded, 10 failed"));
        QCOMPARE(m_bar->current().kind, int(AppSnackBar::Warning));
    }

    // The bulk call throws before it returns any counts, so the tally stays at 0 and 0. With
    // refusalsOnly a tally without refusals would normally be silent, so the warning shows that
    // the exception is reported separately. The empty page record confirms that the history was
    // not read.
    void throwingNotifierIsReportedNotSwallowed() {
        // A live group: the visitor runs once over the live members.
        GroupedItem group = historyGroup(1);
        group.historyEntry.reset();
        m_target->current.downloads = {
            inPlaylist(download(1, DownloadStatus::failed), QStringLiteral("yt_PL1"), 1)};
        m_target->bulkThrows = true;
        waitTask(commands().retryFailed(m_view.get(), group, GroupCommands::RetryReport::refusalsOnly));
        QCOMPARE(toast(), QStringLiteral("0 succeeded, 0 failed"));
        QCOMPARE(m_bar->current().kind, int(AppSnackBar::Warning));
        QVERIFY(m_history->pageSizes.isEmpty());
    }

    // Pause takes 1, resume takes 2, and start takes the queued 5 and the pending 6. Member 4,
    // waiting for network, is touched by none of them, and 7 is left out because it does not
    // belong to the post.
    void memberCommandsPickTheirMembers() {
        GroupedItem group;
        group.kind = GroupedItemKind::tiktokPost;
        group.groupId = QStringLiteral("tiktok_post_1");
        DownloadEntity browserPost = tiktokPart(download(3, DownloadStatus::downloading), group.groupId);
        // Downloading like member 1, but with this method pauseActive must pass it over.
        browserPost.downloadMethod = DownloadMethod::directPostOnce;
        m_target->current.downloads = {
            tiktokPart(download(1, DownloadStatus::downloading), group.groupId),
            tiktokPart(download(2, DownloadStatus::paused), group.groupId),
            browserPost,
            tiktokPart(download(4, DownloadStatus::waitingForNetwork), group.groupId),
            tiktokPart(download(5, DownloadStatus::queued), group.groupId),
            tiktokPart(download(6, DownloadStatus::pending), group.groupId),
            download(7, DownloadStatus::downloading)};
        // The group itself knows member 1 only. Reaching 2, 5 and 6 therefore requires reading the
        // target's current downloads, not this list.
        group.downloads = {m_target->current.downloads.first()};
        waitTask(commands().pauseActive(m_view.get(), group));
        waitTask(commands().resumePaused(m_view.get(), group));
        waitTask(commands().startPending(m_view.get(), group));
        QCOMPARE(m_target->calls, (QStringList{QStringLiteral("pause 1"), QStringLiteral("resume 2"),
                                               QStringLiteral("start 5"), QStringLiteral("start 6")}));
        QVERIFY(!m_bar->showing()); // these give no feedback of their own
    }

    // Membership is matched with the "__sel_" suffix set aside, so the members of both selections
    // and the plain "yt_PL1" member all belong to group "yt_PL1", while "yt_PL2" stays out.
    void liveSourceGroupReachesEverySelection() {
        // Two selections of one playlist and an unsuffixed member are one
        // group; another playlist is not.
        GroupedItem group = historyGroup(1);
        group.historyEntry.reset();
        m_target->current.downloads = {
            inPlaylist(download(1, DownloadStatus::paused), QStringLiteral("yt_PL1__sel_0123456789abcdef"),
                       1),
            inPlaylist(download(2, DownloadStatus::paused), QStringLiteral("yt_PL1__sel_fedcba9876543210"),
                       2),
            inPlaylist(download(3, DownloadStatus::paused), QStringLiteral("yt_PL1"), 3),
            inPlaylist(download(4, DownloadStatus::paused), QStringLiteral("yt_PL2"), 1)};
        waitTask(commands().resumePaused(m_view.get(), group));
        QCOMPARE(m_target->calls, (QStringList{QStringLiteral("resume 1"), QStringLiteral("resume 2"),
                                               QStringLiteral("resume 3")}));
    }

    // Without a session the command does nothing, even though members are downloading. With an
    // active one the log must start with the session's end, followed by the cancels of 1 and 3;
    // the completed member 2 is skipped.
    void cancelEndsTheSessionFirst() {
        GroupedItem group = historyGroup(1);
        group.historyEntry.reset();
        m_target->current.downloads = {
            inPlaylist(download(1, DownloadStatus::downloading), QStringLiteral("yt_PL1"), 1),
            inPlaylist(download(2, DownloadStatus::completed), QStringLiteral("yt_PL1"), 2),
            inPlaylist(download(3, DownloadStatus::queued), QStringLiteral("yt_PL1"), 3)};
        waitTask(commands().cancelGroup(m_view.get(), group)); // no session: nothing
        QVERIFY(m_target->calls.isEmpty());
        PlaylistSession session;
        session.id = QStringLiteral("s1");
        session.isActive = true;
        group.session = session;
        // Makes the cancels report failure. Three calls are logged but the toast says 2 failed, so
        // ending the session is not part of the tally.
        m_target->answer = false;
        waitTask(commands().cancelGroup(m_view.get(), group));
        QCOMPARE(m_target->calls, (QStringList{QStringLiteral("end s1"), QStringLiteral("cancel 1"),
                                               QStringLiteral("cancel 3")}));
        QCOMPARE(toast(), QStringLiteral("0 succeeded, 2 failed"));
    }

    // Opening the folder and copying the link both act on the first entry of the group's own list,
    // here id 4.
    void folderAndLinkComeFromTheGroupsFirstDownload() {
        const auto links = std::make_shared<RecordedLinks>();
        const DownloadFeedback feedback = feedbackOn(m_bar.get());
        const std::shared_ptr<DownloadCommandTarget> target = m_target;
        // The page loader is left empty because neither command reads the history. Both commands
        // and opener have to be filled in here, since the commands() helper sets neither.
        GroupCommands::Deps deps{target, {}, feedback};
        deps.commands = std::make_shared<DownloadCommands>(DownloadCommands::Deps{target, feedback, links});
        DownloadOpener::Deps opener{.target = target, .feedback = feedback};
        opener.files = std::make_shared<PresentFiles>();
        opener.studio = std::make_shared<korvel::test::RecordingStudioLauncher>();
        deps.opener = std::make_shared<DownloadOpener>(opener);
        GroupCommands groups(deps);

        GroupedItem group;
        group.kind = GroupedItemKind::imageCarousel;
        group.groupId = QStringLiteral("set");
        group.downloads = {download(4, DownloadStatus::completed, QStringLiteral("a.jpg")),
                           download(5, DownloadStatus::completed, QStringLiteral("b.jpg"))};
        // The target lists 9, 5, 4, the reverse of the group's order with a stranger in front.
        // Taking the first download from here instead of from the group would not give 4.
        m_target->current.downloads = {download(9), group.downloads[1], group.downloads[0]};
        waitTask(groups.openFolder(m_view.get(), group));
        QCOMPARE(m_target->calls, QStringList{QStringLiteral("revalidate 4")});
        QCOMPARE(toast(), QStringLiteral("The file was moved or deleted."));

        groups.copyUrl(m_view.get(), group);
        QCOMPARE(links->copied, QStringList{QStringLiteral("https://example.com/v/4")});
        QCOMPARE(toast(), QStringLiteral("Link copied"));

        // A name that climbs out of its folder is never revealed.
        group.downloads[0].filename = QStringLiteral("../escape.jpg");
        // Drops the earlier "revalidate 4", so the emptiness check below covers only the second
        // openFolder.
        m_target->calls.clear();
        waitTask(groups.openFolder(m_view.get(), group));
        QVERIFY(m_target->calls.isEmpty());
    }

    // A null view stands for a card destroyed while the command ran. All three members are refused
    // and the outcome report would normally give a toast, so the hidden bar comes from the missing
    // view alone.
    void toastLeftOutOnceTheCardIsGone() {
        fillHistory(3, DownloadStatus::failed);
        m_target->acceptOnly = QSet<qint64>{};
        QPointer<QObject> gone;
        waitTask(commands().retryFailed(gone, historyGroup(1), GroupCommands::RetryReport::outcome));
        QCOMPARE(bulkRetryCalls(), 1); // the work still runs
        QVERIFY(!m_bar->showing());
    }
};

// The moc include after this is needed because the Q_OBJECT class is defined in a .cpp file.
KORVEL_TEST_CLASS(GroupCommandsTest);
#include "tst_group_commands.moc"
