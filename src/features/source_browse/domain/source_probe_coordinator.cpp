/*
 * Runs one probe from input to outcome: classify, apply the scope, pick an adapter, ask for a page
 * and sort the answer. A shared generation counter decides whether an answer still counts once the
 * adapter is done.
 */
#include "features/source_browse/domain/source_probe_coordinator.h"

#include "features/source_browse/domain/anchored_playlist_load_plan.h"
#include "features/source_browse/domain/source_browse_adapter.h"

namespace korvel {

SourceProbeCoordinator::SourceProbeCoordinator(SourceInputClassifier classify, SourceBrowseAdapters adapters,
                                               std::optional<QString> proxyUrl)
    : m_classify(std::move(classify))
    , m_adapters(std::move(adapters))
    , m_proxyUrl(std::move(proxyUrl)) {}

std::shared_ptr<SourceBrowseAdapter>
SourceProbeCoordinator::firstSupporting(const SourceInputHint& hint) const {
    for (const std::shared_ptr<SourceBrowseAdapter>& adapter : m_adapters) {
        // Null adapters are skipped. List order decides when several support the hint.
        if (adapter && adapter->supports(hint))
            return adapter;
    }
    return nullptr;
}

SourceProbeOutcome SourceProbeCoordinator::failedOutcome(std::exception_ptr error, SourceInputHint hint,
                                                         int pageNumber) {
    // Only the page planned for the anchor asks for the fallback; a failure on another page of the
    // same anchored playlist is an ordinary one.
    if (hint.anchor && pageNumber == AnchoredPlaylistLoadPlan::fromHint(hint).pageNumber)
        return SourceProbeOutcome::anchorFallbackRequired(std::move(error), std::move(hint));
    return SourceProbeOutcome::failed(std::move(error), std::move(hint));
}

QCoro::Task<SourceProbeOutcome> SourceProbeCoordinator::probe(QString input, SourceProbeOptions options) {
    // The coroutine holds its own reference to the counter, so it can compare after the
    // coordinator is gone. For the same reason, code after the await must not use members.
    const std::shared_ptr<quint64> current = m_generation;
    // With a fresh counter, a first probe takes 1 and a second takes 2; when the first answers, 2
    // differs from 1 and it resolves stale.
    const quint64 generation = ++*current;
    SourceInputHint hint = m_classify(input);
    // The scope is applied before routing, so adapters judge the hint they will be sent.
    if (options.scopeOverride)
        hint = hint.withScope(*options.scopeOverride);
    // The adapter stays alive for its own probe even if the session drops this coordinator.
    const std::shared_ptr<SourceBrowseAdapter> adapter = firstSupporting(hint);
    if (!adapter)
        co_return SourceProbeOutcome::unsupported(hint);
    const int pageNumber =
        options.pageNumber ? *options.pageNumber : AnchoredPlaylistLoadPlan::fromHint(hint).pageNumber;
    SourceBrowseRequest request;
    request.hint = hint;
    request.pageSize = kPageSize;
    request.pageNumber = pageNumber;
    request.cursor = options.cursor;
    request.proxyUrl = m_proxyUrl;

    auto probing = caught(adapter->probe(std::move(request)));
    const Caught<Result<SourceBrowseResult>> answer = co_await std::move(probing);
    // This comes before the answer is looked at, so a superseded failure is reported as stale and
    // not as an error.
    if (*current != generation)
        co_return SourceProbeOutcome::stale(hint);
    if (answer.isFailure())
        co_return failedOutcome(answer.exceptionOrNull(), hint, pageNumber);
    const Result<SourceBrowseResult>& probed = answer.dataOrThrow();
    if (probed.isSuccess())
        co_return SourceProbeOutcome::resolved(hint, probed.dataOrThrow());
    co_return failedOutcome(probed.exceptionOrNull(), hint, pageNumber);
}

} // namespace korvel
