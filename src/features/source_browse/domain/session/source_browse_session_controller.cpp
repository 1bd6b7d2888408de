/*
 * Runs a browse session as a small state machine over asynchronous probes. Opening resets all
 * state, probes the source and then sets the initial selection; later page and tab changes are
 * served from memory when possible and otherwise go through one shared request path. Probe
 * outcomes are turned into state in one place, which files the page and result under the tab or
 * records what failed, so that a retry can repeat it. Snapshots copy that state for the caller.
 * Coroutines that touch the session after waiting hold a shared pointer to it, so a shared_ptr
 * must own the session.
 */
#include "features/source_browse/domain/session/source_browse_session_controller.h"

#include "features/download_model/domain/entities/domain_errors.h"
#include "features/source_browse/domain/source_probe_coordinator.h"

namespace korvel {

namespace {

// The new result whole, but an anchor stays known once a page confirmed it.
SourceBrowseResult sessionMergedResult(SourceBrowseResult next, const std::optional<SourceBrowseResult>& previous)
{
    // The three anchor fields are filled one by one, and only where the new result leaves them
    // empty. Page 2 arriving without an anchor keeps the one found with page 1. An open passes no
    // previous result, so nothing carries over from another source.
    if (!previous)
        return next;
    if (!next.anchor)
        next.anchor = previous->anchor;
    if (!next.anchorReconciliation)
        next.anchorReconciliation = previous->anchorReconciliation;
    if (!next.anchorEntry)
        next.anchorEntry = previous->anchorEntry;
    return next;
}

SourceBrowseResult sessionResultWithPage(SourceBrowseResult result, SourcePage page)
{
    result.page = std::move(page);
    return result;
}

} // namespace

SourceBrowseSessionController::SourceBrowseSessionController(std::shared_ptr<SourceProbeCoordinator> coordinator)
    : m_coordinator(std::move(coordinator))
{
}

QCoro::Task<SourceBrowseSessionSnapshot>
SourceBrowseSessionController::open(QString sourceUrl, QList<SourceSelectedEntry> initialSelection,
                                    std::optional<SourceInputScope> scope)
{
    const std::shared_ptr<SourceBrowseSessionController> self = shared_from_this();
    // Must come before the probe, because it invalidates the coordinator and would otherwise turn
    // this open's own request stale.
    resetForOpen(sourceUrl, initialSelection, scope.value_or(SourceInputScope::defaultScope));
    m_status = SourceBrowseSessionStatus::loadingInitial;
    // Passes the optional scope and not m_scope, which already holds the default, so that an
    // absent scope reaches the coordinator as absent.
    auto probing = probe(ProbeArguments{sourceUrl, std::nullopt, std::nullopt, scope});
    const SourceProbeOutcome outcome = co_await std::move(probing);
    const int pageNumber = outcome.result ? outcome.result->page.pageNumber : 1;
    // The outcome is applied first because the selection reads the tab and result it stores. A
    // stale outcome gives false, which keeps an overtaken open from replacing the selection of the
    // newer one.
    if (applyOutcome(outcome, SourceBrowseFailureScope::initial, std::nullopt, pageNumber, std::nullopt) &&
        outcome.state == SourceProbeState::resolved)
        establishInitialSelection();
    co_return snapshot();
}

SourceBrowseSessionSnapshot SourceBrowseSessionController::openResolved(const SourceBrowseResult& result,
                                                                        const QList<SourceSelectedEntry>& initialSelection,
                                                                        SourceInputScope scope)
{
    resetForOpen(result.sourceUrl, initialSelection, scope);
    m_status = SourceBrowseSessionStatus::ready;
    // Recorded without a cursor, so if the page is evicted it is asked for again by number alone.
    m_memory.putPage(result.page, std::nullopt, scope);
    m_results.insert(scope, sessionResultWithPage(result, m_memory.page(scope, result.page.pageNumber).value_or(result.page)));
    establishInitialSelection();
    return snapshot();
}

QCoro::Task<SourceBrowseSessionSnapshot> SourceBrowseSessionController::loadPage(int pageNumber)
{
    // Thrown inside a coroutine, so the caller meets the exception when it awaits the task.
    if (pageNumber < 1)
        throw ArgumentError(QStringLiteral("Invalid page number"), QStringLiteral("pageNumber"),
                            QString::number(pageNumber));
    requireOpened();
    // A cached page is not enough: showCachedPage puts it into the tab's existing result, so that
    // must be there too.
    if (std::optional<SourcePage> cached = m_memory.page(m_scope, pageNumber); cached && m_results.contains(m_scope)) {
        showCachedPage(std::move(*cached));
        co_return snapshot();
    }
    // A recorded request wins, even one recorded with no cursor. Otherwise only the page right
    // after the shown one has a known cursor: with page 2 shown, page 3 uses its nextCursor, while
    // page 5 goes out with a number and no cursor.
    std::optional<QString> cursor;
    const std::optional<SourceBrowseResult> shown = currentResult();
    if (m_memory.hasRecordedRequest(m_scope, pageNumber))
        cursor = m_memory.requestCursor(m_scope, pageNumber);
    else if (shown && pageNumber == shown->page.pageNumber + 1)
        cursor = shown->page.nextCursor;
    auto requesting = requestPage(pageNumber, cursor, SourceBrowseFailureScope::page);
    co_return co_await std::move(requesting);
}

QCoro::Task<SourceBrowseSessionSnapshot> SourceBrowseSessionController::switchScope(SourceInputScope scope)
{
    requireOpened();
    if (scope == m_scope)
        co_return snapshot();
    // Set before the request, since requestPage takes the tab from m_scope.
    m_scope = scope;
    const int pageNumber = m_memory.viewport(scope).pageNumber;
    if (std::optional<SourcePage> cached = m_memory.page(scope, pageNumber); cached && m_results.contains(scope)) {
        showCachedPage(std::move(*cached));
        co_return snapshot();
    }
    auto requesting = requestPage(pageNumber, m_memory.requestCursor(scope, pageNumber), SourceBrowseFailureScope::tab);
    co_return co_await std::move(requesting);
}

QCoro::Task<SourceBrowseSessionSnapshot> SourceBrowseSessionController::retry()
{
    const std::shared_ptr<SourceBrowseSessionController> self = shared_from_this();
    // A new open or page request clears m_failureScope as it starts, so a retry while one is
    // loading changes nothing.
    if (!m_failureScope || !m_sourceUrl)
        co_return snapshot();
    switch (*m_failureScope) {
    case SourceBrowseFailureScope::initial: {
        // open takes copies, so its reset can overwrite these members. Passing m_scope asks for
        // the tab that the failed outcome named, even if the first open left it to the URL.
        auto opening = open(*m_sourceUrl, m_initialSelection, m_scope);
        co_return co_await std::move(opening);
    }
    case SourceBrowseFailureScope::page: {
        const std::optional<SourceBrowseResult> shown = currentResult();
        // If page 4 failed while page 3 is shown, this loads 4. Its cursor was never recorded, as
        // only resolved pages are, so loadPage takes it from page 3 again.
        const int pageNumber = m_failedPageNumber.value_or(shown ? shown->page.pageNumber : 1);
        auto loading = loadPage(pageNumber);
        co_return co_await std::move(loading);
    }
    case SourceBrowseFailureScope::tab: {
        const int pageNumber = m_memory.viewport(m_scope).pageNumber;
        auto requesting =
            requestPage(pageNumber, m_memory.requestCursor(m_scope, pageNumber), SourceBrowseFailureScope::tab);
        co_return co_await std::move(requesting);
    }
    }
    co_return snapshot();
}

SourceBrowseSessionSnapshot SourceBrowseSessionController::snapshot() const
{
    SourceBrowseSessionSnapshot snapshot;
    snapshot.status = m_status;
    snapshot.sourceUrl = m_sourceUrl;
    snapshot.scope = m_scope;
    // A failed page load leaves the stored result alone, so the snapshot can have a failed status
    // and still hold the page shown before.
    snapshot.result = currentResult();
    snapshot.error = m_error;
    snapshot.failureScope = m_failureScope;
    snapshot.failedPageNumber = m_failedPageNumber;
    snapshot.isDirty = m_memory.isDirty();
    return snapshot;
}

SourcePageSelectionState SourceBrowseSessionController::currentPageSelectionState() const
{
    const auto shown = m_results.constFind(m_scope);
    return shown == m_results.cend() ? SourcePageSelectionState::none : m_memory.selectionStateForPage(shown->page);
}

void SourceBrowseSessionController::setCurrentPageSelected(bool selected)
{
    const auto shown = m_results.constFind(m_scope);
    if (shown != m_results.cend())
        m_memory.setPageSelected(shown->page, m_scope, selected);
}

void SourceBrowseSessionController::setSelected(const SourceBrowseEntry& entry, bool selected)
{
    m_memory.setSelected(entry, m_scope, selected);
}

void SourceBrowseSessionController::updateViewport(double scrollOffset)
{
    // The page number comes from the shown result, so a later switchScope returns to this page.
    // With nothing loaded in the tab the call does nothing.
    const auto shown = m_results.constFind(m_scope);
    if (shown != m_results.cend())
        m_memory.updateViewport(shown->page.pageNumber, m_scope, scrollOffset);
}

void SourceBrowseSessionController::invalidatePendingRequests()
{
    m_coordinator->invalidate();
}

std::optional<SourceSelectedEntry> SourceBrowseSessionController::defaultAnchorSelection(const SourceBrowseResult& result,
                                                                                        SourceInputScope scope)
{
    if (!result.anchor)
        return std::nullopt;
    const QString& videoId = result.anchor->videoId;
    std::optional<SourceBrowseEntry> candidate;
    // The separate anchor entry is preferred because the anchored video need not be on the loaded
    // page. The page's rows are searched only when that entry is missing or has another id.
    if (result.anchorEntry && result.anchorEntry->canonicalId == videoId) {
        candidate = result.anchorEntry;
    } else {
        for (const SourceBrowseEntry& entry : result.page.entries) {
            if (entry.canonicalId == videoId) {
                candidate = entry;
                break;
            }
        }
    }
    if (!candidate || !SourceBrowseMemory::isSelectable(*candidate))
        return std::nullopt;
    return SourceSelectedEntry::fromEntry(*candidate, scope);
}

void SourceBrowseSessionController::resetForOpen(const QString& sourceUrl,
                                                 const QList<SourceSelectedEntry>& initialSelection,
                                                 SourceInputScope scope)
{
    // Invalidated first, so answers for the old source cannot land in the fresh memory. The status
    // is left to the caller, which sets loadingInitial or ready.
    m_coordinator->invalidate();
    m_memory = SourceBrowseMemory();
    m_results.clear();
    m_sourceUrl = sourceUrl;
    m_scope = scope;
    m_initialSelection = initialSelection;
    m_error = nullptr;
    m_failureScope.reset();
    m_failedPageNumber.reset();
}

bool SourceBrowseSessionController::applyOutcome(const SourceProbeOutcome& outcome,
                                                 SourceBrowseFailureScope failureScope,
                                                 const std::optional<QString>& cursor, int pageNumber,
                                                 const std::optional<SourceBrowseResult>& previous)
{
    if (outcome.state == SourceProbeState::stale)
        return false;
    // From here on the tab is the one the outcome names, which may differ from the default set by
    // an open without a scope. The page and result below are filed under it.
    m_scope = outcome.hint.scopeOverride;
    switch (outcome.state) {
    case SourceProbeState::resolved: {
        const SourceBrowseResult merged = sessionMergedResult(*outcome.result, previous);
        m_memory.putPage(merged.page, cursor, m_scope);
        // Read back from memory so that the result shows the page as it is kept there; the loaded
        // page serves if memory has none.
        const SourcePage stored = m_memory.page(m_scope, merged.page.pageNumber).value_or(merged.page);
        m_results.insert(m_scope, sessionResultWithPage(merged, stored));
        m_status = SourceBrowseSessionStatus::ready;
        m_error = nullptr;
        m_failureScope.reset();
        m_failedPageNumber.reset();
        return true;
    }
    case SourceProbeState::failed: m_status = SourceBrowseSessionStatus::failed; break;
    case SourceProbeState::anchorFallbackRequired: m_status = SourceBrowseSessionStatus::anchorFallbackRequired; break;
    case SourceProbeState::unsupported: m_status = SourceBrowseSessionStatus::unsupported; break;
    case SourceProbeState::stale: return false;
    }
    m_error = outcome.state == SourceProbeState::unsupported ? nullptr : outcome.error;
    m_failureScope = failureScope;
    // Kept for failures of every scope; requestPage leaves it in place and a page that loads
    // clears it.
    m_failedPageNumber = pageNumber;
    return true;
}

void SourceBrowseSessionController::establishInitialSelection()
{
    QList<SourceSelectedEntry> initial = m_initialSelection;
    // A selection given by the caller wins, and the anchored video is added only when that is
    // empty. With neither, the session starts from an empty baseline.
    if (initial.isEmpty()) {
        if (const auto shown = m_results.constFind(m_scope); shown != m_results.cend()) {
            if (std::optional<SourceSelectedEntry> anchored = defaultAnchorSelection(*shown, m_scope))
                initial.append(*anchored);
        }
    }
    m_memory.establishInitialSelection(initial, m_scope);
}

void SourceBrowseSessionController::showCachedPage(SourcePage page)
{
    // Swaps only the page and keeps the rest of the tab's result, such as its anchor. The tab must
    // already have a result, or operator[] would insert a blank one.
    m_results[m_scope].page = std::move(page);
    m_status = SourceBrowseSessionStatus::ready;
    m_error = nullptr;
    m_failureScope.reset();
    m_failedPageNumber.reset();
}

QCoro::Task<SourceBrowseSessionSnapshot>
SourceBrowseSessionController::requestPage(int pageNumber, std::optional<QString> cursor,
                                           SourceBrowseFailureScope failureScope)
{
    const std::shared_ptr<SourceBrowseSessionController> self = shared_from_this();
    // Copied before the wait, because the user may switch tabs while the probe runs.
    const SourceInputScope scope = m_scope;
    // The failed page number stays until a page loads.
    m_status = SourceBrowseSessionStatus::loadingPage;
    m_error = nullptr;
    m_failureScope.reset();
    auto probing = probe(ProbeArguments{*m_sourceUrl, pageNumber, cursor, scope});
    const SourceProbeOutcome outcome = co_await std::move(probing);
    // Looked up after the wait, so the merge uses the tab's result as it stands now and not as it
    // was when the request began.
    const std::optional<SourceBrowseResult> previous =
        m_results.contains(scope) ? std::optional<SourceBrowseResult>(m_results.value(scope)) : std::nullopt;
    applyOutcome(outcome, failureScope, cursor, pageNumber, previous);
    co_return snapshot();
}

QCoro::Task<SourceProbeOutcome> SourceBrowseSessionController::probe(ProbeArguments arguments)
{
    // The local pointer keeps the coordinator alive until the probe ends, and the arguments are
    // taken by value so that they live in the coroutine as long as it waits.
    const std::shared_ptr<SourceProbeCoordinator> coordinator = m_coordinator;
    auto probing = coordinator->probe(arguments.input, SourceProbeOptions{arguments.pageNumber, arguments.cursor, arguments.scope});
    co_return co_await std::move(probing);
}

void SourceBrowseSessionController::requireOpened() const
{
    // The URL is set as soon as an open begins, so a session whose open failed counts as opened.
    if (!m_sourceUrl)
        throw StateError(QStringLiteral("Source session has not been opened."));
}

std::optional<SourceBrowseResult> SourceBrowseSessionController::currentResult() const
{
    // Gives a copy, so what the caller holds does not change when another page replaces this one.
    const auto shown = m_results.constFind(m_scope);
    return shown == m_results.cend() ? std::nullopt : std::optional<SourceBrowseResult>(*shown);
}

} // namespace korvel
