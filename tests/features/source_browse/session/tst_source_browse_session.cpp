/*
 * Drives browse sessions, and then stacks of them, through real controllers and coordinators down
 * to a fake adapter. A call such as open or loadPage ends in the adapter's probe, and the outcome
 * comes back as a snapshot; the tests compare that snapshot with the requests the adapter
 * recorded. To change what a source says they replace the adapter's answer, and to catch a session
 * in mid-load they set hold, start the call and later open the gate of that probe by its index.
 * Source failures arrive inside the snapshot, while misuse is thrown.
 */
#include "browse_adapter_fake.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/source_browse/domain/session/source_browse_navigation_stack.h"
#include "features/source_browse/domain/source_browse_exception.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// This address names no tab and a session opened on it lands in videos, so the fake's cursors and
// ids then begin with "after-videos-" and "videos-". The second address implies shorts.
const QString kChannel = u"https://www.youtube.com/@ada"_s;
const QString kChannelShorts = u"https://www.youtube.com/@ada/shorts"_s;

// With no result the list is empty, so a test checks the status before it takes the first id.
QStringList sessionIds(const SourceBrowseSessionSnapshot& snapshot)
{
    return snapshot.result ? pageIdsOf(snapshot.result->page) : QStringList();
}

// The failure is handed back as a value, the way an adapter reports a source that did not answer;
// nothing is thrown at this point.
Result<SourceBrowseResult> sessionFailure(const QString& message)
{
    return Result<SourceBrowseResult>::failure(
        SourceBrowseException(SourceBrowseFailureKind::sourceUnavailable, message));
}

} // namespace

class SourceBrowseSessionTest : public QObject {
    Q_OBJECT

    std::shared_ptr<BrowseAdapterFake> m_adapter;
    // Sessions made from this factory share the one adapter, so the request list covers a parent
    // and its children together.
    std::shared_ptr<SourceProbeCoordinatorFactory> m_factory;

    // Each call gives a new idle session with a coordinator of its own.
    std::shared_ptr<SourceBrowseSessionController> controller()
    {
        return std::make_shared<SourceBrowseSessionController>(m_factory->create());
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so request
    // counts and gate indexes start from zero each time.
    void init()
    {
        m_adapter = std::make_shared<BrowseAdapterFake>();
        m_factory = fakeBrowseFactory(m_adapter);
    }

    void openTakesTheScopeTheUrlImplies()
    {
        const auto session = controller();
        QCOMPARE(session->snapshot().status, SourceBrowseSessionStatus::idle);
        const SourceBrowseSessionSnapshot opened = waitTask(session->open(kChannelShorts, {}));
        QCOMPARE(opened.status, SourceBrowseSessionStatus::ready);
        QCOMPARE(toString(opened.scope), toString(SourceInputScope::shorts));
        QCOMPARE(opened.sourceUrl, std::optional<QString>(kChannelShorts));
        // The fake builds its ids from the scope in the request, so "shorts-1" proves that the tab
        // read from the address reached the adapter and not just the snapshot.
        QCOMPARE(sessionIds(opened).first(), u"shorts-1"_s);
        QCOMPARE(session->loadedEntryCountForScope(SourceInputScope::shorts), 20);
        QVERIFY(!opened.isDirty);
    }

    // When a playlist address names a video, opening it selects that video if the opener brought
    // no selection of its own.
    void anchoredPlaylistSelectsItsVideo()
    {
        const QString url = u"https://www.youtube.com/watch?v=anchor&list=PL1&index=3"_s;
        m_adapter->answer = [](const SourceBrowseRequest& request) {
            SourceBrowseResult result = BrowseAdapterFake::listingResult(request);
            result.kind = SourceKind::fixedCollection;
            // The third entry gets the id that the address carries in its v parameter, which gives
            // the anchor something to match on the page.
            result.page.entries[2].canonicalId = u"anchor"_s;
            return Result<SourceBrowseResult>::success(result);
        };
        const auto session = controller();
        waitTask(session->open(url, {}));
        QCOMPARE(selectionIdsOf(session->selection()), QStringList{u"anchor"_s});
        // The video selected for the anchor belongs to the initial selection, so the user has
        // changed nothing yet.
        QVERIFY(!session->snapshot().isDirty);

        // A selection the opener brings wins over the anchor.
        SourceSelectedEntry earlier;
        earlier.key = SourceSelectionKey{VideoPlatform::youtube, u"defaultScope-7"_s};
        earlier.position = 7;
        // Opening the same session again starts its selection afresh: "anchor" does not linger
        // beside the entry brought in.
        waitTask(session->open(url, {earlier}));
        QCOMPARE(selectionIdsOf(session->selection()), QStringList{u"defaultScope-7"_s});
    }

    // A page's cursor comes from the request recorded for it or, if it directly follows the shown
    // page, from that page's next cursor. When neither applies, the page is asked by number alone.
    void pagesUseTheCursorsTheyWereAskedWith()
    {
        const auto session = controller();
        waitTask(session->open(kChannel, {}));
        waitTask(session->loadPage(2));
        // The fake gives page 1 the next cursor "after-videos-1", so that is what the request for
        // page 2 has to carry.
        QCOMPARE(m_adapter->requests.last().cursor, std::optional<QString>(u"after-videos-1"_s));
        waitTask(session->loadPage(3));
        QCOMPARE(m_adapter->requests.last().cursor, std::optional<QString>(u"after-videos-2"_s));
        // Nothing recorded for page 5 and it does not follow the shown page.
        waitTask(session->loadPage(5));
        QCOMPARE(m_adapter->requests.last().cursor, std::nullopt);
        QCOMPARE(m_adapter->requests.last().pageNumber, 5);
        waitTask(session->loadPage(6));
        waitTask(session->loadPage(7));
        waitTask(session->loadPage(8));
        // One request for the open and one each for pages 2, 3, 5, 6, 7 and 8 make seven. With
        // room for five pages, the memory now holds 3, 5, 6, 7 and 8.
        QCOMPARE(m_adapter->requests.size(), 7);

        // Pages 1 and 2 were evicted: page 2 is asked again with the cursor it was first asked with.
        waitTask(session->loadPage(2));
        QCOMPARE(m_adapter->requests.size(), 8);
        // Page 8 is shown at this point and its next cursor leads to page 9, so the cursor for
        // page 2 can come from the record alone.
        QCOMPARE(m_adapter->requests.last().cursor, std::optional<QString>(u"after-videos-1"_s));
        // Page 6 is still held: no request.
        const SourceBrowseSessionSnapshot cached = waitTask(session->loadPage(6));
        QCOMPARE(m_adapter->requests.size(), 8);
        QCOMPARE(cached.result->page.pageNumber, 6);
        QCOMPARE(cached.status, SourceBrowseSessionStatus::ready);
    }

    void failedPageKeepsTheShownPageUntilRetried()
    {
        const auto session = controller();
        waitTask(session->open(kChannel, {}));
        // The answer is replaced after the open has succeeded, so the failure hits page 2 while
        // page 1 is on show.
        m_adapter->answer = [](const SourceBrowseRequest&) { return sessionFailure(u"The site refused."_s); };
        const SourceBrowseSessionSnapshot failed = waitTask(session->loadPage(2));
        QCOMPARE(failed.status, SourceBrowseSessionStatus::failed);
        QCOMPARE(failed.failureScope, std::optional<SourceBrowseFailureScope>(SourceBrowseFailureScope::page));
        QCOMPARE(failed.failedPageNumber, std::optional<int>(2));
        // A failed page load leaves the last good result in the snapshot. The number of the page
        // that failed is kept apart from it, in failedPageNumber.
        QCOMPARE(failed.result->page.pageNumber, 1);
        QVERIFY(failed.error);

        m_adapter->answer = &BrowseAdapterFake::listing;
        const SourceBrowseSessionSnapshot retried = waitTask(session->retry());
        QCOMPARE(m_adapter->requests.last().pageNumber, 2);
        // The retry repeats the failed request with its cursor; a request by number alone would
        // lose the place in a listing that pages by cursor.
        QCOMPARE(m_adapter->requests.last().cursor, std::optional<QString>(u"after-videos-1"_s));
        QCOMPARE(retried.status, SourceBrowseSessionStatus::ready);
        QCOMPARE(retried.result->page.pageNumber, 2);
        QCOMPARE(retried.failedPageNumber, std::nullopt);
        // A success clears both the error and the failed page number, which is what turns the next
        // retry into a no-op.
        QCOMPARE(retried.error, nullptr);

        // Nothing failed: retry gives the snapshot back without asking.
        const qsizetype asked = m_adapter->requests.size();
        QCOMPARE(waitTask(session->retry()).result->page.pageNumber, 2);
        QCOMPARE(m_adapter->requests.size(), asked);
    }

    void failedOpenRetriesTheOpen()
    {
        m_adapter->answer = [](const SourceBrowseRequest&) { return sessionFailure(u"gone"_s); };
        const auto session = controller();
        const SourceBrowseSessionSnapshot failed = waitTask(session->open(kChannelShorts, {}));
        QCOMPARE(failed.status, SourceBrowseSessionStatus::failed);
        QCOMPARE(failed.failureScope, std::optional<SourceBrowseFailureScope>(SourceBrowseFailureScope::initial));
        // Nothing was shown before the first page failed, so there is no older result to keep,
        // unlike after a failed page load.
        QVERIFY(!failed.result);
        m_adapter->answer = &BrowseAdapterFake::listing;
        // The retry takes no arguments: the session remembers the address and the tab of the
        // failed open and uses both again.
        const SourceBrowseSessionSnapshot retried = waitTask(session->retry());
        QCOMPARE(retried.status, SourceBrowseSessionStatus::ready);
        QCOMPARE(toString(retried.scope), toString(SourceInputScope::shorts));
        QCOMPARE(toString(m_adapter->requests.last().hint.scopeOverride), toString(SourceInputScope::shorts));
    }

    void unsupportedInputAsksNoAdapter()
    {
        const auto session = controller();
        const SourceBrowseSessionSnapshot snapshot = waitTask(session->open(QString(), {}));
        // Input that no adapter supports ends in a status of its own and without an error, so it
        // can be told from a source that was asked and failed.
        QCOMPARE(snapshot.status, SourceBrowseSessionStatus::unsupported);
        QCOMPARE(snapshot.error, nullptr);
        QVERIFY(m_adapter->requests.isEmpty());
    }

    void switchingTabsReturnsToTheirPages()
    {
        const auto session = controller();
        waitTask(session->open(kChannel, {}, SourceInputScope::videos));
        waitTask(session->loadPage(2));
        // No tab or page is passed: the offset is stored for the current ones, which is why videos
        // later reads page 2 at 120.
        session->updateViewport(120.0);
        waitTask(session->switchScope(SourceInputScope::shorts));
        QCOMPARE(toString(m_adapter->requests.last().hint.scopeOverride), toString(SourceInputScope::shorts));
        // A tab opened for the first time starts at page 1 even though the tab being left stood on
        // page 2.
        QCOMPARE(m_adapter->requests.last().pageNumber, 1);
        const qsizetype asked = m_adapter->requests.size();

        const SourceBrowseSessionSnapshot back = waitTask(session->switchScope(SourceInputScope::videos));
        // The way back is served from the memory, so the page returns with its offset and costs no
        // request.
        QCOMPARE(m_adapter->requests.size(), asked);
        QCOMPARE(toString(back.scope), toString(SourceInputScope::videos));
        QCOMPARE(back.result->page.pageNumber, 2);
        QCOMPARE(session->viewportForScope(SourceInputScope::videos), (SourceTabViewport{2, 120.0}));

        // The current tab again changes nothing.
        const SourceBrowseSessionSnapshot same = waitTask(session->switchScope(SourceInputScope::videos));
        QCOMPARE(m_adapter->requests.size(), asked);
        QCOMPARE(sessionIds(same), sessionIds(back));
    }

    void failedTabRetriesThatTab()
    {
        const auto session = controller();
        waitTask(session->open(kChannel, {}, SourceInputScope::videos));
        m_adapter->answer = [](const SourceBrowseRequest&) { return sessionFailure(u"no shorts"_s); };
        const SourceBrowseSessionSnapshot failed = waitTask(session->switchScope(SourceInputScope::shorts));
        QCOMPARE(failed.status, SourceBrowseSessionStatus::failed);
        QCOMPARE(failed.failureScope, std::optional<SourceBrowseFailureScope>(SourceBrowseFailureScope::tab));
        // The snapshot already names the new tab although its load failed, and the videos page is
        // not kept under it. A retry therefore knows to load shorts.
        QCOMPARE(toString(failed.scope), toString(SourceInputScope::shorts));
        QVERIFY(!failed.result);
        m_adapter->answer = &BrowseAdapterFake::listing;
        const SourceBrowseSessionSnapshot retried = waitTask(session->retry());
        QCOMPARE(retried.status, SourceBrowseSessionStatus::ready);
        QCOMPARE(sessionIds(retried).first(), u"shorts-1"_s);
    }

    // Two loads overlap and answer in reverse order. Pages 1 and 3 are the ones that count, which
    // gives 2 * 20 = 40 loaded entries at the end; letting page 2 in would make it 60.
    void onlyTheLatestAnswerApplies()
    {
        const auto session = controller();
        waitTask(session->open(kChannel, {}));
        // Holding starts after the open, so the open has no gate: index 0 belongs to page 2 and
        // index 1 to page 3.
        m_adapter->hold = true;
        bool secondDone = false;
        bool firstDone = false;
        SourceBrowseSessionSnapshot first;
        // The lambda is a coroutine that reaches its captures through the lambda object, so it has
        // to be a named local that outlives the task. Calling a temporary lambda would leave the
        // captures dangling after the first suspension.
        auto firstLoad = [&]() -> QCoro::Task<> {
            auto loading = session->loadPage(2);
            first = co_await std::move(loading);
            firstDone = true;
        };
        auto secondLoad = [&]() -> QCoro::Task<> {
            auto loading = session->loadPage(3);
            co_await std::move(loading);
            secondDone = true;
        };
        auto firstTask = firstLoad();
        // A QCoro task runs at once up to its first suspension, so after these two calls both
        // probes wait at their gates, in the order of the calls.
        auto secondTask = secondLoad();
        QCOMPARE(session->snapshot().status, SourceBrowseSessionStatus::loadingPage);
        m_adapter->openGate(1);
        QTRY_VERIFY(secondDone);
        QCOMPARE(session->snapshot().result->page.pageNumber, 3);
        // The older answer arrives last and is dropped.
        m_adapter->openGate(0);
        QTRY_VERIFY(firstDone);
        // The overtaken call still finishes, without an error, and returns the session's current
        // snapshot. Its caller must not assume that it got the page it asked for.
        QCOMPARE(first.result->page.pageNumber, 3);
        QCOMPARE(session->snapshot().result->page.pageNumber, 3);
        // Page 2's entries never reached the memory.
        QCOMPARE(session->loadedEntryCountForScope(SourceInputScope::videos), 40);
    }

    void misuseThrows()
    {
        const auto session = controller();
        // Before an open there is no source to page through or switch within, so both calls throw
        // StateError.
        QVERIFY_THROWS_EXCEPTION(StateError, waitTask(session->loadPage(1)));
        QVERIFY_THROWS_EXCEPTION(StateError, waitTask(session->switchScope(SourceInputScope::shorts)));
        waitTask(session->open(kChannel, {}));
        // Page numbers start at 1. The refused call leaves the open session ready and not failed,
        // so the fault stays with the caller.
        QVERIFY_THROWS_EXCEPTION(ArgumentError, waitTask(session->loadPage(0)));
        QCOMPARE(session->snapshot().status, SourceBrowseSessionStatus::ready);
    }

    // An empty stack still gives a snapshot that can be shown, with depth 0 and an idle session,
    // but asking for the current controller throws because there is none to return.
    void stackOfNothing()
    {
        SourceBrowseNavigationStack stack(m_factory);
        const SourceBrowseNavigationSnapshot empty = stack.snapshot();
        QCOMPARE(empty.depth, 0);
        QCOMPARE(empty.current.status, SourceBrowseSessionStatus::idle);
        QCOMPARE(toString(empty.current.scope), toString(SourceInputScope::defaultScope));
        QVERIFY(!empty.current.isDirty);
        QVERIFY_THROWS_EXCEPTION(StateError, stack.current());
        QVERIFY(!stack.pop());
    }

    void childRowsOpenAboveTheParent_data()
    {
        // Each refused row breaks one condition and meets the others, so its message can be traced
        // to one check. An empty error text marks the row that is expected to open.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("availability");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<bool>("openChild");
        QTest::addColumn<QString>("error");
        const int collection = int(SourceEntryKind::collection);
        const int available = int(SourceEntryAvailability::available);
        QTest::newRow("media row") << int(SourceEntryKind::media) << available << true << true
                                   << u"Only child collection or publisher rows can open."_s;
        QTest::newRow("no child navigation") << collection << available << true << false
                                             << u"source_browse_child_navigation_not_supported"_s;
        QTest::newRow("not on the page") << collection << available << false << true
                                         << u"source_browse_child_not_in_current_page"_s;
        QTest::newRow("unavailable") << collection << int(SourceEntryAvailability::unavailable) << true << true
                                     << u"source_browse_child_unavailable"_s;
        QTest::newRow("publisher") << int(SourceEntryKind::publisher) << available << true << true << QString();
    }
    void childRowsOpenAboveTheParent()
    {
        QFETCH(int, kind);
        QFETCH(int, availability);
        QFETCH(bool, listed);
        QFETCH(bool, openChild);
        QFETCH(QString, error);
        m_adapter->answer = [=](const SourceBrowseRequest& request) {
            SourceBrowseResult result = BrowseAdapterFake::listingResult(request);
            if (!openChild)
                result.capabilities.erase(SourceCapability::openChild);
            SourceBrowseEntry& row = result.page.entries[0];
            // Just the root's listing gets the altered row. The child is asked under another
            // address and receives the plain listing.
            if (request.hint.rawInput == kChannel) {
                row.kind = SourceEntryKind(kind);
                row.availability = SourceEntryAvailability(availability);
                // The row's url still points at a video while its canonicalUrl points at the
                // playlist. The child's source address below shows that pushChild opens the
                // canonical one.
                row.canonicalUrl = u"https://www.youtube.com/playlist?list=PLchild"_s;
            }
            return Result<SourceBrowseResult>::success(result);
        };
        const auto stack = std::make_shared<SourceBrowseNavigationStack>(m_factory);
        const SourceBrowseNavigationSnapshot root = waitTask(stack->open(kChannel));
        // The row is a copy, so giving it another id leaves the parent's page alone and makes it a
        // row that page does not list.
        SourceBrowseEntry row = root.current.result->page.entries.first();
        if (!listed)
            row.canonicalId = u"elsewhere"_s;
        const qsizetype asked = m_adapter->requests.size();
        try {
            const SourceBrowseNavigationSnapshot child = waitTask(stack->pushChild(row, {}));
            // This fails a row that opened although an error was expected. The opposite case, an
            // unexpected refusal, fails in the handler, where its message does not match the empty
            // text.
            QVERIFY2(error.isEmpty(), "opened");
            QCOMPARE(child.depth, 2);
            QCOMPARE(child.current.sourceUrl, std::optional<QString>(u"https://www.youtube.com/playlist?list=PLchild"_s));
        } catch (const DomainError& refused) {
            QCOMPARE(refused.message(), error);
            QCOMPARE(stack->depth(), 1);
            // A refusal comes before anything is asked or pushed: the parent stays alone on the
            // stack and the request count does not move.
            QCOMPARE(m_adapter->requests.size(), asked);
        }
    }

    void childWhileTheParentLoadsIsRefused()
    {
        m_adapter->answer = [](const SourceBrowseRequest& request) {
            SourceBrowseResult result = BrowseAdapterFake::listingResult(request);
            result.page.entries[0].kind = SourceEntryKind::collection;
            return Result<SourceBrowseResult>::success(result);
        };
        const auto stack = std::make_shared<SourceBrowseNavigationStack>(m_factory);
        const SourceBrowseEntry row = waitTask(stack->open(kChannel)).current.result->page.entries.first();
        m_adapter->hold = true;
        // The load runs at once as far as its gate, so the parent is loading when the row is
        // pushed. The row itself is a valid one, taken while the parent was ready, which leaves
        // the loading state as the reason for the refusal.
        auto loading = stack->current()->loadPage(2);
        try {
            waitTask(stack->pushChild(row, {}));
            QFAIL("opened");
        } catch (const StateError& refused) {
            QCOMPARE(refused.message(), u"source_browse_parent_not_ready"_s);
        }
        // The held load is let through and awaited so that no coroutine is still suspended when
        // the test's objects go away.
        m_adapter->openGate(0);
        waitTask(std::move(loading));
    }

    void poppingFindsTheParentAsItWasLeft()
    {
        m_adapter->answer = [](const SourceBrowseRequest& request) {
            SourceBrowseResult result = BrowseAdapterFake::listingResult(request);
            result.page.entries[0].kind = SourceEntryKind::collection;
            return Result<SourceBrowseResult>::success(result);
        };
        const auto stack = std::make_shared<SourceBrowseNavigationStack>(m_factory);
        const SourceBrowseNavigationSnapshot root = waitTask(stack->open(kChannel));
        const std::shared_ptr<SourceBrowseSessionController> parent = stack->current();
        // The second entry of page 1 is "videos-2". The session then moves to page 2, so the last
        // check also shows that a selection outlives a change of page.
        parent->setSelected(root.current.result->page.entries[1], true);
        waitTask(parent->loadPage(2));

        // The child is on the stack while its first page loads.
        m_adapter->hold = true;
        bool childDone = false;
        auto opening = [&]() -> QCoro::Task<> {
            auto pushing = stack->pushChild(parent->snapshot().result->page.entries.first(), {});
            co_await std::move(pushing);
            childDone = true;
        };
        auto openTask = opening();
        // The child counts at once, before its source has answered, so a view can show it loading.
        QCOMPARE(stack->snapshot().depth, 2);
        QCOMPARE(stack->snapshot().current.status, SourceBrowseSessionStatus::loadingInitial);
        // A child can be popped in mid-load. The second pop returns false and leaves the root in
        // place, since a stack with one session does not empty itself.
        QVERIFY(stack->pop());
        QVERIFY(!stack->pop());
        // The child's answer arrives after the child has gone. The pending pushChild still
        // completes, and the parent's page, status and selection stay as they were.
        m_adapter->openGate(0);
        QTRY_VERIFY(childDone);

        const SourceBrowseNavigationSnapshot after = stack->snapshot();
        QCOMPARE(after.depth, 1);
        QCOMPARE(after.current.result->page.pageNumber, 2);
        QCOMPARE(after.current.status, SourceBrowseSessionStatus::ready);
        QCOMPARE(selectionIdsOf(parent->selection()), QStringList{u"videos-2"_s});
    }

    void reopeningDropsTheOldRootsAnswers()
    {
        const auto stack = std::make_shared<SourceBrowseNavigationStack>(m_factory);
        // Here holding starts before the first open, so gate 0 belongs to the old root.
        m_adapter->hold = true;
        bool firstDone = false;
        auto opening = [&]() -> QCoro::Task<> {
            auto first = stack->open(kChannel);
            co_await std::move(first);
            firstDone = true;
        };
        auto openTask = opening();
        // The result is built without a probe, standing for a source that was already resolved
        // elsewhere.
        SourceBrowseResult known = BrowseAdapterFake::listingResult(SourceBrowseRequest{});
        known.sourceUrl = kChannelShorts;
        // openResolved needs no waiting and returns a ready snapshot even though hold is set. It
        // replaces the root that is still loading, which is why the depth is 1 and not 2.
        const SourceBrowseNavigationSnapshot resolved = stack->openResolved(known, {}, SourceInputScope::shorts);
        QCOMPARE(resolved.depth, 1);
        QCOMPARE(resolved.current.status, SourceBrowseSessionStatus::ready);
        QCOMPARE(toString(resolved.current.scope), toString(SourceInputScope::shorts));
        m_adapter->openGate(0);
        QTRY_VERIFY(firstDone);
        // The old root's answer has now come in, and the new root's address and status are
        // unchanged by it.
        QCOMPARE(stack->snapshot().current.sourceUrl, std::optional<QString>(kChannelShorts));
        QCOMPARE(stack->snapshot().current.status, SourceBrowseSessionStatus::ready);
    }
};

KORVEL_TEST_CLASS(SourceBrowseSessionTest);
#include "tst_source_browse_session.moc"
