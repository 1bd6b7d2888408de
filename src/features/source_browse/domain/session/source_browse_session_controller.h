#pragma once

#include "features/source_browse/domain/session/source_browse_memory.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <exception>
#include <memory>
#include <optional>

namespace korvel {

class SourceProbeCoordinator;
struct SourceProbeOutcome;

enum class SourceBrowseSessionStatus { idle, loadingInitial, loadingPage, ready, failed, anchorFallbackRequired, unsupported };
// What a retry repeats: the open, a page load, or the load of a tab's remembered page.
enum class SourceBrowseFailureScope { initial, page, tab };

struct SourceBrowseSessionSnapshot {
    SourceBrowseSessionStatus status = SourceBrowseSessionStatus::idle;
    std::optional<QString> sourceUrl;
    SourceInputScope scope = SourceInputScope::defaultScope;
    // The current tab's result with the page it shows.
    std::optional<SourceBrowseResult> result;
    std::exception_ptr error;
    std::optional<SourceBrowseFailureScope> failureScope;
    std::optional<int> failedPageNumber;
    bool isDirty = false;
};

// One browse session of one source: opens it, loads pages on demand,
// switches tabs and retries what failed, keeping pages and the selection
// in its memory. Only the answer to its latest request is applied; a probe
// failure is a status, never an exception.
class SourceBrowseSessionController final : public std::enable_shared_from_this<SourceBrowseSessionController> {
public:
    static constexpr int kPageSize = 20;
    static constexpr int kMaxCachedPagesPerScope = SourceBrowseMemory::kMaxPagesPerScope;

    explicit SourceBrowseSessionController(std::shared_ptr<SourceProbeCoordinator> coordinator);

    // Without a scope the URL decides the tab.
    QCoro::Task<SourceBrowseSessionSnapshot> open(QString sourceUrl, QList<SourceSelectedEntry> initialSelection,
                                                  std::optional<SourceInputScope> scope = std::nullopt);
    SourceBrowseSessionSnapshot openResolved(const SourceBrowseResult& result,
                                             const QList<SourceSelectedEntry>& initialSelection,
                                             SourceInputScope scope);
    // Throws ArgumentError below page 1 and StateError before an open.
    QCoro::Task<SourceBrowseSessionSnapshot> loadPage(int pageNumber);
    // Throws StateError before an open.
    QCoro::Task<SourceBrowseSessionSnapshot> switchScope(SourceInputScope scope);
    QCoro::Task<SourceBrowseSessionSnapshot> retry();

    SourceBrowseSessionSnapshot snapshot() const;
    SourceExplicitSelection selection() const { return m_memory.selection(); }
    SourcePageSelectionState currentPageSelectionState() const;
    void setCurrentPageSelected(bool selected);
    void setSelected(const SourceBrowseEntry& entry, bool selected);
    bool removeSelected(const SourceSelectionKey& key) { return m_memory.removeSelected(key); }
    void clearSelection() { m_memory.clearSelection(); }
    bool undoClearSelection() { return m_memory.undoClearSelection(); }
    bool isSelected(const SourceSelectionKey& key) const { return m_memory.isSelected(key); }
    int selectedCountForScope(SourceInputScope scope) const { return m_memory.selectedCountForTab(scope); }
    int loadedEntryCountForScope(SourceInputScope scope) const { return m_memory.loadedEntryCountForTab(scope); }
    SourceTabViewport viewportForScope(SourceInputScope scope) const { return m_memory.viewport(scope); }
    // Remembers the offset of the current tab's shown page.
    void updateViewport(double scrollOffset);
    // Every probe still running comes back stale.
    void invalidatePendingRequests();

    // The anchored video of a playlist opened at it, selected, when the
    // loaded result holds it and it can be selected.
    static std::optional<SourceSelectedEntry> defaultAnchorSelection(const SourceBrowseResult& result,
                                                                     SourceInputScope scope);

private:
    struct ProbeArguments {
        QString input;
        std::optional<int> pageNumber;
        std::optional<QString> cursor;
        std::optional<SourceInputScope> scope;
    };

    void resetForOpen(const QString& sourceUrl, const QList<SourceSelectedEntry>& initialSelection,
                      SourceInputScope scope);
    // False for a stale outcome, which changes nothing.
    bool applyOutcome(const SourceProbeOutcome& outcome, SourceBrowseFailureScope failureScope,
                      const std::optional<QString>& cursor, int pageNumber,
                      const std::optional<SourceBrowseResult>& previous);
    void establishInitialSelection();
    void showCachedPage(SourcePage page);
    void beginPageRequest();
    QCoro::Task<SourceBrowseSessionSnapshot> requestPage(int pageNumber, std::optional<QString> cursor,
                                                         SourceBrowseFailureScope failureScope);
    QCoro::Task<SourceProbeOutcome> probe(ProbeArguments arguments);
    void requireOpened() const;
    std::optional<SourceBrowseResult> currentResult() const;

    std::shared_ptr<SourceProbeCoordinator> m_coordinator;
    SourceBrowseMemory m_memory;
    QMap<SourceInputScope, SourceBrowseResult> m_results;
    std::optional<QString> m_sourceUrl;
    SourceInputScope m_scope = SourceInputScope::defaultScope;
    SourceBrowseSessionStatus m_status = SourceBrowseSessionStatus::idle;
    std::exception_ptr m_error;
    std::optional<SourceBrowseFailureScope> m_failureScope;
    std::optional<int> m_failedPageNumber;
    QList<SourceSelectedEntry> m_initialSelection;
};

} // namespace korvel
