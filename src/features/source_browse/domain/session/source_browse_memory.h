#pragma once

#include "features/source_browse/domain/source_browse_result.h"
#include "features/source_browse/domain/source_selection.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <optional>

namespace korvel {

// Where the user was in one tab of a source: the page shown and how far down it.
struct SourceTabViewport {
    int pageNumber = 1;
    double scrollOffset = 0.0;
    bool operator==(const SourceTabViewport&) const = default;
};

enum class SourcePageSelectionState { none, partial, all };

// What one browse session remembers while it lives: per tab the last few
// pages, the cursor each page was asked with, where every entry was first
// seen and the viewport; across tabs the selection, with an undo of the
// last clear and whether it still equals the selection the session opened with.
class SourceBrowseMemory final {
public:
    static constexpr int kMaxPagesPerScope = 5;

    // Media that can be downloaded: only these ever enter the selection.
    static bool isSelectable(const SourceBrowseEntry& entry);
    static SourceSelectionKey selectionKey(const SourceBrowseEntry& entry);

    SourceExplicitSelection selection() const;
    bool isDirty() const;
    int selectedCount() const { return int(m_selected.size()); }
    int selectedCountForTab(SourceInputScope scope) const;
    int loadedEntryCountForTab(SourceInputScope scope) const;
    bool isSelected(const SourceSelectionKey& key) const { return m_selected.contains(key); }

    // Replaces the selection and the baseline it is compared with; an entry
    // picked in no particular tab counts in `scope`.
    void establishInitialSelection(const QList<SourceSelectedEntry>& entries, SourceInputScope scope);

    std::optional<SourcePage> page(SourceInputScope scope, int pageNumber);
    void putPage(const SourcePage& page, const std::optional<QString>& requestCursor, SourceInputScope scope);
    std::optional<QString> requestCursor(SourceInputScope scope, int pageNumber) const;
    bool hasRecordedRequest(SourceInputScope scope, int pageNumber) const;

    SourceTabViewport viewport(SourceInputScope scope) const;
    // Throws ArgumentError for a page below 1 or a negative offset.
    void updateViewport(int pageNumber, SourceInputScope scope, double scrollOffset);

    SourcePageSelectionState selectionStateForPage(const SourcePage& page) const;
    void setPageSelected(const SourcePage& page, SourceInputScope scope, bool selected);
    // Throws ArgumentError for an entry that cannot be selected.
    void setSelected(const SourceBrowseEntry& entry, SourceInputScope scope, bool selected);
    bool removeSelected(const SourceSelectionKey& key);
    void clearSelection();
    bool undoClearSelection();

private:
    struct TabMemory {
        QHash<int, SourcePage> pages;
        // Page numbers, least recently used first.
        QList<int> pageOrder;
        // Kept after eviction, so an evicted page is asked for again the same way.
        QHash<int, std::optional<QString>> requestCursors;
        QHash<SourceSelectionKey, int> firstPositions;
        SourceTabViewport viewport;
    };
    struct ScopedSelection {
        SourceInputScope scope = SourceInputScope::defaultScope;
        SourceSelectedEntry entry;
    };
    using Selection = QHash<SourceSelectionKey, ScopedSelection>;

    TabMemory& tab(SourceInputScope scope);
    const TabMemory* findTab(SourceInputScope scope) const;
    void touchPage(TabMemory& memory, int pageNumber);
    void deduplicatePages(TabMemory& memory);
    void evictPages(TabMemory& memory);

    QMap<SourceInputScope, TabMemory> m_tabs;
    Selection m_selected;
    QSet<SourceSelectionKey> m_baselineKeys;
    std::optional<Selection> m_clearedSelection;
};

} // namespace korvel
