/*
 * Loads the download history page by page and keeps the shown rows in step with changes announced
 * as revisions. Query changes go through loadInitial, further pages through loadMore, and
 * announced revisions through handleRevision, which gathers them for applyPendingRevision to patch
 * rows in place, reload, or hold the change back. Changes that would move rows are held while the
 * user has scrolled away or selected something, and applied when setInteractionContext reports
 * otherwise. Every full load raises m_generation, and work that returns under an older number
 * discards its result.
 */
#include "features/home/presentation/history/download_history_controller.h"

#include "core/errors/error_is.h"
#include "core/errors/result.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/hook_task.h"
#include "core/utils/async/lifetime.h"

#include <QHash>

namespace korvel {

namespace {

// Rethrowing is the way to reach the message behind an exception_ptr; anything not derived from
// std::exception gets a fixed text.
QString describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

DownloadHistoryController::DownloadHistoryController(LoadPage loadPage, RefreshEntries refreshEntries,
                                                     std::shared_ptr<TimerSource> timers, QObject* parent)
    : StateNotifier<DownloadHistoryState>(DownloadHistoryState{}, parent)
    , m_loadPage(std::move(loadPage))
    , m_refreshEntries(std::move(refreshEntries))
    , m_timers(std::move(timers))
{
}

// Both timers' callbacks capture this, so neither may fire after destruction.
DownloadHistoryController::~DownloadHistoryController()
{
    if (m_queryDebounce)
        m_queryDebounce->cancel();
    if (m_revisionTimer)
        m_revisionTimer->cancel();
}

void DownloadHistoryController::updateQuery(const DownloadHistoryQuery& query, bool hadPrevious)
{
    // The same filters load again only when the list is idle, empty and without error. After a
    // failure the error stays until the filters change or a reload is asked for.
    const DownloadHistoryState& s = state();
    if (s.query.sameFilters(query) && (s.isInitialLoading || !s.entries.isEmpty() || s.error))
        return;
    m_queryDebounce.reset();
    // Only a changed search text waits for typing to settle; the first query and changes to other
    // filters load at once.
    if (hadPrevious && query.searchQuery != s.query.searchQuery) {
        m_queryDebounce = m_timers->singleShot(kSearchDebounce, [this, query] {
            m_queryDebounce.reset();
            detach(loadInitial(query), this);
        });
        return;
    }
    detach(loadInitial(query), this);
}

QCoro::Task<> DownloadHistoryController::loadInitial(DownloadHistoryQuery query, bool includeMatchingCount,
                                                     bool retryOnRevisionChange)
{
    const Lifetime life(this);
    // Marks this load as the current one. If load 4 is still reading when load 5 starts, the page
    // of load 4 finds m_generation at 5 and is dropped.
    const quint64 generation = ++m_generation;
    query = query.withoutCursor();
    // The old rows, count and revision stay in the loading state, so the list does not go blank
    // while the new page is read.
    DownloadHistoryState loading;
    loading.query = query;
    loading.entries = state().entries;
    loading.isInitialLoading = true;
    loading.matchingCount = state().matchingCount;
    loading.revision = state().revision;
    publish(loading);

    const Caught<DownloadHistoryPage> read = co_await caught(hookTask(m_loadPage, query, includeMatchingCount));
    // The lifetime is tested first, because m_generation may not be read once the controller is
    // gone.
    if (!life || generation != m_generation)
        co_return;
    const std::optional<DownloadHistoryPage> page = read.dataOrNull();
    if (read.isFailure()) {
        // Unlike a failed loadMore, this leaves no rows: the old ones may belong to other filters
        // than the query now shown.
        DownloadHistoryState failed;
        failed.query = query;
        failed.matchingCount = state().matchingCount;
        failed.error = describe(read.exceptionOrNull());
        failed.revision = state().revision;
        publish(failed);
        co_return;
    }
    // A revision announced during the read can make the page outdated already. It is then read
    // once more, and the false passed on stops a steady stream of changes from reloading without
    // end.
    if (retryOnRevisionChange && m_latestRevision
        && query.revisionImpact(page->revision, *m_latestRevision) != DownloadHistoryRevisionImpact::none) {
        auto again = loadInitial(query, includeMatchingCount, false);
        co_await std::move(again);
        co_return;
    }
    m_hasLoadedOnce = true;
    m_patchedRevision.reset();
    DownloadHistoryState loaded;
    loaded.query = query;
    loaded.entries = page->entries;
    loaded.hasMore = page->hasMore;
    // A page read without a count keeps the known one: with 120 in the state and no count on the
    // page, 120 stays.
    loaded.matchingCount = page->matchingCount.value_or(state().matchingCount);
    loaded.nextCursor = page->nextCursor;
    loaded.revision = page->revision;
    publish(loaded);
    // While isInitialLoading was set, handleRevision only noted revisions, so the latest one is
    // replayed now that the state is published.
    if (m_latestRevision && *m_latestRevision != page->revision)
        handleRevision(*m_latestRevision);
}

void DownloadHistoryController::handleRevision(const DownloadHistoryRevision& revision)
{
    // Noted before the early return, since loadInitial relies on it to notice changes that came
    // during its read.
    m_latestRevision = revision;
    if (!m_hasLoadedOnce || state().isInitialLoading)
        return;
    const DownloadHistoryRevisionImpact impact = state().query.revisionImpact(state().revision, revision);
    if (impact == DownloadHistoryRevisionImpact::none
        || (impact == DownloadHistoryRevisionImpact::patchLifecycle && state().entries.isEmpty()))
        return;
    // A newer revision overwrites the pending one while the running timer is left alone. Three
    // revisions in one interval give a single pass with the third, and a steady stream cannot
    // postpone it.
    m_pendingRevision = revision;
    if (!m_revisionTimer)
        m_revisionTimer = m_timers->singleShot(kRevisionCoalescing, [this] {
            m_revisionTimer.reset();
            detach(applyPendingRevision(), this);
        });
}

// Swaps rows by entry key without changing their order or number; patch entries that are not shown
// are ignored. With onlyLiveEntries, a non-execution entry that has no members left is skipped, so
// its row keeps its old content until the list is reloaded.
QList<DownloadHistoryEntry> DownloadHistoryController::replacedByPatch(const QList<DownloadHistoryEntry>& patch,
                                                                       bool onlyLiveEntries) const
{
    QHash<QString, DownloadHistoryEntry> byKey;
    for (const DownloadHistoryEntry& entry : patch)
        if (!onlyLiveEntries || entry.kind == DownloadHistoryEntryKind::execution || entry.summary.memberCount > 0)
            byKey.insert(entry.entryKey, entry);
    QList<DownloadHistoryEntry> entries = state().entries;
    for (DownloadHistoryEntry& entry : entries)
        if (const auto it = byKey.constFind(entry.entryKey); it != byKey.cend())
            entry = *it;
    return entries;
}

QCoro::Task<std::optional<DownloadHistoryLifecyclePatch>> DownloadHistoryController::refreshShownEntries()
{
    // The local copy keeps the callable alive during the wait even if the controller is destroyed.
    const RefreshEntries refreshEntries = m_refreshEntries;
    std::optional<DownloadHistoryLifecyclePatch> patch;
    try {
        auto task = refreshEntries(state().entries);
        // A failure becomes an empty result, and the caller decides whether to go on without the
        // patch or reload.
        patch = co_await std::move(task);
    } catch (...) {
    }
    co_return patch;
}

QCoro::Task<> DownloadHistoryController::reload(bool includeMatchingCount)
{
    auto task = loadInitial(state().query, includeMatchingCount);
    co_await std::move(task);
}

QCoro::Task<> DownloadHistoryController::applyPendingRevision()
{
    const Lifetime life(this);
    // Taken out before the waits, so a revision that arrives during them is kept for a pass of its
    // own.
    const std::optional<DownloadHistoryRevision> revision = std::exchange(m_pendingRevision, std::nullopt);
    if (!revision)
        co_return;
    // Judged again because a load may have moved the state's revision on since the timer was set.
    const DownloadHistoryRevisionImpact impact = state().query.revisionImpact(state().revision, *revision);
    if (impact == DownloadHistoryRevisionImpact::none)
        co_return;
    const quint64 generation = m_generation;
    if (impact == DownloadHistoryRevisionImpact::invalidate) {
        // At the top with nothing selected, or with no rows at all, a reload disturbs nobody's
        // place in the list.
        if ((m_atTop && !m_hasSelection) || state().entries.isEmpty()) {
            auto task = reload(state().query.countInvalidatedBy(state().revision, *revision));
            co_await std::move(task);
            co_return;
        }
        // Rows may have been patched past the state's own revision. With a state lifecycle of 5
        // and rows patched at 7, a revision with lifecycle 7 needs no new refresh, while 8 does.
        const qint64 patchedLifecycle = m_patchedRevision ? m_patchedRevision->lifecycle : state().revision.lifecycle;
        if (revision->lifecycle != patchedLifecycle) {
            auto refreshing = refreshShownEntries();
            const std::optional<DownloadHistoryLifecyclePatch> patch = co_await std::move(refreshing);
            if (!life || generation != m_generation)
                co_return;
            if (patch) {
                // The state's revision stays behind on purpose: the rows' contents are fresh but
                // the list's membership is not, and advancing it would hide the pending reload.
                DownloadHistoryState patched = state();
                patched.entries = replacedByPatch(patch->entries, true);
                publish(patched);
                m_patchedRevision = patch->revision;
            }
        }
        m_heldRevision = revision;
        DownloadHistoryState held = state();
        held.hasPendingResults = true;
        publish(held);
        co_return;
    }
    auto refreshing = refreshShownEntries();
    const std::optional<DownloadHistoryLifecyclePatch> patch = co_await std::move(refreshing);
    if (!life || generation != m_generation)
        co_return;
    // Without a patch the first page is read again; the matching count is not asked for, as this
    // change did not invalidate the list.
    if (!patch) {
        auto task = reload(false);
        co_await std::move(task);
        co_return;
    }
    // The patch may have been read at a later revision than the one announced, and that one may
    // change which rows belong in the list. The patch is then left unused, and the change is held
    // or reloaded as above.
    if (state().query.revisionImpact(state().revision, patch->revision) == DownloadHistoryRevisionImpact::invalidate) {
        if (!m_atTop || m_hasSelection) {
            m_heldRevision = patch->revision;
            DownloadHistoryState held = state();
            held.hasPendingResults = true;
            publish(held);
            co_return;
        }
        auto task = reload(state().query.countInvalidatedBy(state().revision, patch->revision));
        co_await std::move(task);
        co_return;
    }
    // Rows and revision now agree, so the separate mark for rows patched ahead of the state is no
    // longer needed.
    m_patchedRevision.reset();
    DownloadHistoryState patched = state();
    patched.entries = replacedByPatch(patch->entries, false);
    patched.revision = patch->revision;
    publish(patched);
}

QCoro::Task<> DownloadHistoryController::loadMore()
{
    const Lifetime life(this);
    const DownloadHistoryState& s = state();
    // Pending results block further pages too, because the cursor continues a list already known
    // to be outdated.
    if (s.isInitialLoading || s.isLoadingMore || s.hasPendingResults || !s.hasMore || !s.nextCursor)
        co_return;
    // The number is read, not raised: a reload started meanwhile wins over this page, while a
    // patch leaves it valid.
    const quint64 generation = m_generation;
    DownloadHistoryState loading = s;
    loading.isLoadingMore = true;
    loading.loadMoreError.reset();
    publish(loading);
    const Caught<DownloadHistoryPage> read = co_await caught(hookTask(m_loadPage, state().query.copyWith(state().nextCursor), false));
    if (!life || generation != m_generation)
        co_return;
    const std::optional<DownloadHistoryPage> page = read.dataOrNull();
    if (read.isFailure()) {
        // Any other error keeps the rows and the cursor, so the same page can be asked for again.
        // A stale cursor cannot be continued, and the list must be read from the start.
        if (!errorIs<StaleDownloadHistoryCursorException>(read.exceptionOrNull())) {
            DownloadHistoryState failed = state();
            failed.isLoadingMore = false;
            failed.loadMoreError = describe(read.exceptionOrNull());
            publish(failed);
            co_return;
        }
        if (!m_atTop || m_hasSelection) {
            // This may be empty when no revision was announced; applyPendingResults then asks for
            // the count as well.
            m_heldRevision = m_latestRevision;
            DownloadHistoryState held = state();
            held.isLoadingMore = false;
            held.hasPendingResults = true;
            publish(held);
            co_return;
        }
        auto task = reload(true);
        co_await std::move(task);
        co_return;
    }
    // Built from the state after the wait, so rows patched during the read are not undone.
    QList<DownloadHistoryEntry> merged = state().entries;
    QHash<QString, qsizetype> positions;
    for (qsizetype i = 0; i < merged.size(); ++i)
        positions.insert(merged[i].entryKey, i);
    for (const DownloadHistoryEntry& entry : page->entries) {
        // An entry can appear again when the list shifted between two reads. With A, B, C shown
        // and a page of C, D, the new C replaces the old one in place and only D is appended.
        if (const auto it = positions.constFind(entry.entryKey); it != positions.cend()) {
            merged[*it] = entry;
        } else {
            positions.insert(entry.entryKey, merged.size());
            merged << entry;
        }
    }
    DownloadHistoryState loaded = state();
    loaded.entries = merged;
    loaded.isLoadingMore = false;
    loaded.hasMore = page->hasMore;
    loaded.matchingCount = page->matchingCount.value_or(loaded.matchingCount);
    loaded.nextCursor = page->nextCursor;
    loaded.loadMoreError.reset();
    publish(loaded);
    // The state keeps its own revision, and the page's is treated as an announcement, so a change
    // between the two reads is still followed up.
    handleRevision(page->revision);
}

QCoro::Task<> DownloadHistoryController::refresh()
{
    m_heldRevision.reset();
    auto task = reload(true);
    co_await std::move(task);
}

// Reads back at least as many rows as were shown, where available, rather than just the first
// page, so the list does not shrink under a scrolled view. On failure the old rows stay and the
// error goes to the caller.
QCoro::Task<> DownloadHistoryController::refreshAfterDeletion()
{
    const Lifetime life(this);
    if (state().entries.isEmpty())
        co_return;
    // Raised here because loadInitial is not used; page reads and patches still under way are
    // discarded.
    const quint64 generation = ++m_generation;
    const DownloadHistoryQuery query = state().query.withoutCursor();
    const qsizetype wanted = state().entries.size();
    m_revisionTimer.reset();
    // The pages read below start after these revisions were noted, so they need no pass of their
    // own.
    m_pendingRevision.reset();
    m_heldRevision.reset();
    DownloadHistoryState loading = state();
    loading.isInitialLoading = true;
    loading.isLoadingMore = false;
    publish(loading);
    const qint64 count = state().matchingCount;
    auto fetching = loadPagesFor(query, wanted, generation);
    const Caught<LoadedPages> pages = co_await caught(std::move(fetching));
    if (!life || generation != m_generation)
        co_return;
    if (pages.isFailure()) {
        DownloadHistoryState failed = state();
        failed.isInitialLoading = false;
        publish(failed);
        std::rethrow_exception(pages.exceptionOrNull());
    }
    const LoadedPages& loadedPages = pages.dataOrThrow();
    const DownloadHistoryPage& last = loadedPages.last;
    m_patchedRevision.reset();
    DownloadHistoryState loaded;
    loaded.query = query;
    loaded.entries = loadedPages.entries;
    loaded.hasMore = last.hasMore;
    loaded.nextCursor = last.nextCursor;
    loaded.revision = last.revision;
    loaded.matchingCount = loadedPages.matchingCount.value_or(count);
    publish(loaded);
    // Only a revision ahead in some counter is replayed. If the pages were read at membership 10
    // and the last announcement said 9, with the other counters equal, nothing is left to follow.
    if (m_latestRevision
        && (m_latestRevision->membership > last.revision.membership || m_latestRevision->lifecycle > last.revision.lifecycle
            || m_latestRevision->metadata > last.revision.metadata))
        handleRevision(*m_latestRevision);
}

// Reads pages in turn until enough rows are gathered or none remain, asking for the count only
// with the first. Whole pages are kept: 120 wanted rows at 50 a page take three reads and give
// 150.
QCoro::Task<DownloadHistoryController::LoadedPages>
DownloadHistoryController::loadPagesFor(DownloadHistoryQuery query, qsizetype wanted, quint64 generation)
{
    const Lifetime life(this);
    const LoadPage loadPage = m_loadPage;
    LoadedPages pages;
    auto first = loadPage(query, true);
    pages.last = co_await std::move(first);
    pages.matchingCount = pages.last.matchingCount;
    pages.entries = pages.last.entries;
    while (pages.entries.size() < wanted && pages.last.hasMore && pages.last.nextCursor) {
        // Stops reading once the result is no longer wanted; the caller makes the same test and
        // drops the partial list.
        if (!life || generation != m_generation)
            co_return pages;
        auto next = loadPage(query.copyWith(pages.last.nextCursor), false);
        pages.last = co_await std::move(next);
        pages.entries << pages.last.entries;
    }
    co_return pages;
}

// An argument left empty keeps its last value. Returning to the top with no selection applies
// whatever was held back.
void DownloadHistoryController::setInteractionContext(std::optional<bool> atTop, std::optional<bool> hasSelection)
{
    if (atTop)
        m_atTop = *atTop;
    if (hasSelection)
        m_hasSelection = *hasSelection;
    if (m_atTop && !m_hasSelection && state().hasPendingResults)
        detach(applyPendingResults(), this);
}

QCoro::Task<> DownloadHistoryController::applyPendingResults()
{
    const std::optional<DownloadHistoryRevision> held = std::exchange(m_heldRevision, std::nullopt);
    if (!state().hasPendingResults && !held)
        co_return;
    // With no held revision to judge by, the count is read again to be sure.
    const bool includeCount = !held || state().query.countInvalidatedBy(state().revision, *held);
    auto task = reload(includeCount);
    co_await std::move(task);
}

} // namespace korvel
