#pragma once

#include "features/source_browse/domain/session/source_browse_session_controller.h"

#include <QCoroTask>
#include <QList>
#include <memory>

namespace korvel {

class SourceProbeCoordinatorFactory;

struct SourceBrowseNavigationSnapshot {
    int depth = 0;
    SourceBrowseSessionSnapshot current;
};

// The sessions of one picker: the root source at the bottom and the
// playlists or channels opened from its pages above it. Going back finds
// the parent as it was left; a late answer for a popped child is dropped.
class SourceBrowseNavigationStack final : public std::enable_shared_from_this<SourceBrowseNavigationStack> {
public:
    explicit SourceBrowseNavigationStack(std::shared_ptr<SourceProbeCoordinatorFactory> factory);

    // Throws StateError while nothing is open.
    std::shared_ptr<SourceBrowseSessionController> current() const;
    int depth() const { return int(m_controllers.size()); }
    SourceBrowseNavigationSnapshot snapshot() const;
    // Both replace the whole stack by one root session.
    QCoro::Task<SourceBrowseNavigationSnapshot> open(QString sourceUrl);
    SourceBrowseNavigationSnapshot openResolved(const SourceBrowseResult& result,
                                                const QList<SourceSelectedEntry>& initialSelection = {},
                                                SourceInputScope scope = SourceInputScope::defaultScope);
    // Opens a playlist or channel row of the current page above it. Throws
    // ArgumentError for another kind of row and StateError when the parent
    // cannot open it; a failure of the child's own load shows in its snapshot.
    QCoro::Task<SourceBrowseNavigationSnapshot> pushChild(SourceBrowseEntry entry,
                                                          QList<SourceSelectedEntry> initialSelection);
    // Never removes the root.
    bool pop();
    void dispose() { clear(); }

private:
    std::shared_ptr<SourceBrowseSessionController> newController() const;
    void clear();

    std::shared_ptr<SourceProbeCoordinatorFactory> m_factory;
    QList<std::shared_ptr<SourceBrowseSessionController>> m_controllers;
};

} // namespace korvel
