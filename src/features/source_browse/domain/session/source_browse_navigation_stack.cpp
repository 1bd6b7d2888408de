/*
 * Keeps the open browse sessions in a list, root first and the one on view last, and reports the
 * last one's state as a snapshot. Opening a source empties the list and starts again with a single
 * root; opening a child checks its row against the session on top, then appends a new session.
 * Sessions that leave the list have their pending requests invalidated. The opening coroutines
 * hold a shared pointer to the stack while they wait, so a shared_ptr must own the stack.
 */
#include "features/source_browse/domain/session/source_browse_navigation_stack.h"

#include "features/download_model/domain/entities/domain_errors.h"
#include "features/source_browse/domain/source_probe_coordinator_factory.h"

#include <algorithm>

namespace korvel {

SourceBrowseNavigationStack::SourceBrowseNavigationStack(std::shared_ptr<SourceProbeCoordinatorFactory> factory)
    : m_factory(std::move(factory))
{
}

std::shared_ptr<SourceBrowseSessionController> SourceBrowseNavigationStack::current() const
{
    if (m_controllers.isEmpty())
        throw StateError(QStringLiteral("Source navigation stack has not been opened."));
    return m_controllers.last();
}

SourceBrowseNavigationSnapshot SourceBrowseNavigationStack::snapshot() const
{
    // An empty stack gives depth 0 and an idle session here, where current() throws.
    if (m_controllers.isEmpty())
        return SourceBrowseNavigationSnapshot{};
    return SourceBrowseNavigationSnapshot{depth(), m_controllers.last()->snapshot()};
}

QCoro::Task<SourceBrowseNavigationSnapshot> SourceBrowseNavigationStack::open(QString sourceUrl)
{
    const std::shared_ptr<SourceBrowseNavigationStack> self = shared_from_this();
    clear();
    const std::shared_ptr<SourceBrowseSessionController> root = newController();
    // Appended before the load starts, so the root is already on the stack while it loads and
    // stays there if the load fails.
    m_controllers.append(root);
    auto opening = root->open(std::move(sourceUrl), {});
    co_await std::move(opening);
    co_return snapshot();
}

SourceBrowseNavigationSnapshot SourceBrowseNavigationStack::openResolved(const SourceBrowseResult& result,
                                                                         const QList<SourceSelectedEntry>& initialSelection,
                                                                         SourceInputScope scope)
{
    clear();
    const std::shared_ptr<SourceBrowseSessionController> root = newController();
    m_controllers.append(root);
    root->openResolved(result, initialSelection, scope);
    return snapshot();
}

QCoro::Task<SourceBrowseNavigationSnapshot> SourceBrowseNavigationStack::pushChild(SourceBrowseEntry entry,
                                                                                   QList<SourceSelectedEntry> initialSelection)
{
    const std::shared_ptr<SourceBrowseNavigationStack> self = shared_from_this();
    if (entry.kind != SourceEntryKind::collection && entry.kind != SourceEntryKind::publisher)
        throw ArgumentError(QStringLiteral("Only child collection or publisher rows can open."));
    const SourceBrowseSessionSnapshot parent = current()->snapshot();
    if (parent.status != SourceBrowseSessionStatus::ready || !parent.result)
        throw StateError(QStringLiteral("source_browse_parent_not_ready"));
    if (!parent.result->supports(SourceCapability::openChild))
        throw StateError(QStringLiteral("source_browse_child_navigation_not_supported"));
    const QList<SourceBrowseEntry>& rows = parent.result->page.entries;
    // The row must be on the page the parent shows now: one taken from page 1 is refused once page
    // 2 is shown. Only these three fields identify it.
    const bool listed = std::any_of(rows.cbegin(), rows.cend(), [&entry](const SourceBrowseEntry& row) {
        return row.platform == entry.platform && row.kind == entry.kind && row.canonicalId == entry.canonicalId;
    });
    if (!listed)
        throw StateError(QStringLiteral("source_browse_child_not_in_current_page"));
    if (entry.availability == SourceEntryAvailability::unavailable)
        throw StateError(QStringLiteral("source_browse_child_unavailable"));
    const std::shared_ptr<SourceBrowseSessionController> child = newController();
    m_controllers.append(child);
    auto opening = child->open(entry.canonicalUrl, std::move(initialSelection));
    co_await std::move(opening);
    // Reads whatever is on top by now. If the child was popped while loading, depth has gone from
    // 2 back to 1 and this is the parent's snapshot.
    co_return snapshot();
}

bool SourceBrowseNavigationStack::pop()
{
    if (m_controllers.size() < 2)
        return false;
    const std::shared_ptr<SourceBrowseSessionController> child = m_controllers.takeLast();
    child->invalidatePendingRequests();
    return true;
}

std::shared_ptr<SourceBrowseSessionController> SourceBrowseNavigationStack::newController() const
{
    return std::make_shared<SourceBrowseSessionController>(m_factory->create());
}

void SourceBrowseNavigationStack::clear()
{
    // A caller may still hold a controller from current(), and a running load holds its own, so
    // emptying the list alone would not stop late answers from being applied.
    for (const std::shared_ptr<SourceBrowseSessionController>& controller : m_controllers)
        controller->invalidatePendingRequests();
    m_controllers.clear();
}

} // namespace korvel
