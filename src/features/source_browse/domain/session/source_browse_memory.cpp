/*
 * Remembers what a browsing session has loaded and picked. Each tab keeps a bounded cache of
 * pages, the cursor each page was requested with, the lowest position seen for each entry and a
 * viewport; putPage updates all of these in one go. The selection is shared by all tabs and held
 * apart from the pages, so evicting a page does not unselect its entries. A baseline of keys tells
 * whether the selection has changed, and one cleared selection is held for undo.
 */
#include "features/source_browse/domain/session/source_browse_memory.h"

#include "features/download_model/domain/entities/domain_errors.h"

#include <algorithm>

namespace korvel {

namespace {

// Tab order for the sorted selection. defaultScope ranks with videos and liveAlias with streams,
// so entries under either name of a pair are interleaved by position.
int memorySelectionScopeRank(SourceInputScope scope)
{
    switch (scope) {
    case SourceInputScope::defaultScope:
    case SourceInputScope::videos: return 0;
    case SourceInputScope::shorts: return 1;
    case SourceInputScope::streams:
    case SourceInputScope::liveAlias: return 2;
    case SourceInputScope::playlists: return 3;
    }
    return 0;
}

} // namespace

bool SourceBrowseMemory::isSelectable(const SourceBrowseEntry& entry)
{
    return entry.kind == SourceEntryKind::media && entry.availability != SourceEntryAvailability::unavailable;
}

// The platform is part of the key, so equal ids on two platforms remain separate selections.
// Title, position and tab play no part.
SourceSelectionKey SourceBrowseMemory::selectionKey(const SourceBrowseEntry& entry)
{
    return SourceSelectionKey{entry.platform, entry.canonicalId};
}

SourceExplicitSelection SourceBrowseMemory::selection() const
{
    QList<ScopedSelection> sorted = m_selected.values();
    // Sorts by tab first, then position, then id: a video at position 30 comes before a short at
    // position 1. The id settles ties, because std::sort promises no order for elements that
    // compare equal.
    std::sort(sorted.begin(), sorted.end(), [](const ScopedSelection& a, const ScopedSelection& b) {
        const int rankA = memorySelectionScopeRank(a.scope);
        const int rankB = memorySelectionScopeRank(b.scope);
        if (rankA != rankB)
            return rankA < rankB;
        if (a.entry.position != b.entry.position)
            return a.entry.position < b.entry.position;
        return a.entry.key.canonicalMediaId < b.entry.key.canonicalMediaId;
    });
    QList<SourceSelectedEntry> entries;
    entries.reserve(sorted.size());
    for (const ScopedSelection& scoped : sorted)
        entries.append(scoped.entry);
    return SourceExplicitSelection(entries);
}

// Equal sizes plus every baseline key still present means the two sets are the same. With baseline
// A, B and selection A, C the sizes match, but B is missing, so the selection is dirty. Picking A
// again from another tab does not count as a change.
bool SourceBrowseMemory::isDirty() const
{
    if (m_selected.size() != m_baselineKeys.size())
        return true;
    return std::any_of(m_baselineKeys.cbegin(), m_baselineKeys.cend(),
                       [this](const SourceSelectionKey& key) { return !m_selected.contains(key); });
}

// Compares the exact scope, so entries stored under defaultScope are not counted for videos,
// although both sort alike.
int SourceBrowseMemory::selectedCountForTab(SourceInputScope scope) const
{
    return int(std::count_if(m_selected.cbegin(), m_selected.cend(),
                             [scope](const ScopedSelection& scoped) { return scoped.scope == scope; }));
}

// Counts distinct entries, not rows. Entries of evicted pages still count, because eviction leaves
// firstPositions alone.
int SourceBrowseMemory::loadedEntryCountForTab(SourceInputScope scope) const
{
    const TabMemory* memory = findTab(scope);
    return memory ? int(memory->firstPositions.size()) : 0;
}

void SourceBrowseMemory::establishInitialSelection(const QList<SourceSelectedEntry>& entries, SourceInputScope scope)
{
    m_selected.clear();
    for (const SourceSelectedEntry& entry : entries) {
        // An entry saved with a tab of its own keeps it; only defaultScope is replaced by the
        // given scope.
        const SourceInputScope own = entry.scope == SourceInputScope::defaultScope ? scope : entry.scope;
        m_selected.insert(entry.key, ScopedSelection{own, entry});
    }
    // The baseline is taken after the fill, so isDirty starts out false. Dropping the cleared
    // selection keeps undo from bringing back picks made before this point.
    m_baselineKeys = QSet<SourceSelectionKey>(m_selected.keyBegin(), m_selected.keyEnd());
    m_clearedSelection.reset();
}

std::optional<SourcePage> SourceBrowseMemory::page(SourceInputScope scope, int pageNumber)
{
    const auto found = m_tabs.find(scope);
    // Checked before touchPage, which would otherwise put a number into the page order that has no
    // cached page behind it.
    if (found == m_tabs.end() || !found->pages.contains(pageNumber))
        return std::nullopt;
    // Reading counts as use, so a page that is revisited is evicted later than one left alone.
    touchPage(*found, pageNumber);
    return found->pages.value(pageNumber);
}

// Steps depend on each other: positions must be recorded before duplicates are removed, and the
// viewport must move before eviction, which spares the page it names.
void SourceBrowseMemory::putPage(const SourcePage& page, const std::optional<QString>& requestCursor,
                                 SourceInputScope scope)
{
    TabMemory& memory = tab(scope);
    // Kept apart from the page itself, so the cursor outlives eviction and the same page can be
    // requested again.
    memory.requestCursors.insert(page.pageNumber, requestCursor);
    memory.pages.insert(page.pageNumber, page);
    touchPage(memory, page.pageNumber);
    for (const SourceBrowseEntry& entry : page.entries) {
        const SourceSelectionKey key = selectionKey(entry);
        const auto seen = memory.firstPositions.find(key);
        // The lowest position wins whatever order pages arrive in. An entry stored at 21 and met
        // again at 20 is moved to 20, and deduplicatePages then drops it from the later place.
        if (seen == memory.firstPositions.end() || *seen > entry.position)
            memory.firstPositions.insert(key, entry.position);
    }
    deduplicatePages(memory);
    // Storing the page in view again keeps its scroll offset; a different page starts at the top.
    const double offset = memory.viewport.pageNumber == page.pageNumber ? memory.viewport.scrollOffset : 0.0;
    memory.viewport = SourceTabViewport{page.pageNumber, offset};
    evictPages(memory);
}

// An empty answer has two meanings: no request was recorded, or the page was requested without a
// cursor. hasRecordedRequest tells them apart.
std::optional<QString> SourceBrowseMemory::requestCursor(SourceInputScope scope, int pageNumber) const
{
    const TabMemory* memory = findTab(scope);
    return memory ? memory->requestCursors.value(pageNumber) : std::nullopt;
}

bool SourceBrowseMemory::hasRecordedRequest(SourceInputScope scope, int pageNumber) const
{
    const TabMemory* memory = findTab(scope);
    return memory && memory->requestCursors.contains(pageNumber);
}

SourceTabViewport SourceBrowseMemory::viewport(SourceInputScope scope) const
{
    const TabMemory* memory = findTab(scope);
    return memory ? memory->viewport : SourceTabViewport{};
}

void SourceBrowseMemory::updateViewport(int pageNumber, SourceInputScope scope, double scrollOffset)
{
    // Both arguments are checked before tab() is called, so a rejected call neither creates a tab
    // nor moves a viewport.
    if (pageNumber < 1)
        throw ArgumentError(QStringLiteral("Invalid page number"), QStringLiteral("pageNumber"),
                            QString::number(pageNumber));
    if (scrollOffset < 0.0)
        throw ArgumentError(QStringLiteral("Invalid scroll offset"), QStringLiteral("scrollOffset"),
                            QString::number(scrollOffset));
    TabMemory& memory = tab(scope);
    memory.viewport = SourceTabViewport{pageNumber, scrollOffset};
    evictPages(memory);
}

// Entries that cannot be selected are left out of both counts. A page of 20 with 2 unavailable is
// all when the other 18 are selected, and a page with nothing selectable is none.
SourcePageSelectionState SourceBrowseMemory::selectionStateForPage(const SourcePage& page) const
{
    int selectable = 0;
    int selected = 0;
    for (const SourceBrowseEntry& entry : page.entries) {
        if (!isSelectable(entry))
            continue;
        ++selectable;
        if (m_selected.contains(selectionKey(entry)))
            ++selected;
    }
    if (selectable == 0 || selected == 0)
        return SourcePageSelectionState::none;
    return selected == selectable ? SourcePageSelectionState::all : SourcePageSelectionState::partial;
}

void SourceBrowseMemory::setPageSelected(const SourcePage& page, SourceInputScope scope, bool selected)
{
    for (const SourceBrowseEntry& entry : page.entries) {
        // Skips what cannot be selected instead of throwing as setSelected does, so a mixed page
        // can be picked in one call.
        if (!isSelectable(entry))
            continue;
        if (selected)
            m_selected.insert(selectionKey(entry), ScopedSelection{scope, SourceSelectedEntry::fromEntry(entry, scope)});
        else
            m_selected.remove(selectionKey(entry));
    }
    // A change made after a clear ends the undo; otherwise undoing would overwrite the newer
    // selection.
    m_clearedSelection.reset();
}

void SourceBrowseMemory::setSelected(const SourceBrowseEntry& entry, SourceInputScope scope, bool selected)
{
    if (!isSelectable(entry))
        throw ArgumentError(QStringLiteral("Only selectable media entries can be selected."));
    if (selected)
        m_selected.insert(selectionKey(entry), ScopedSelection{scope, SourceSelectedEntry::fromEntry(entry, scope)});
    else
        m_selected.remove(selectionKey(entry));
    m_clearedSelection.reset();
}

bool SourceBrowseMemory::removeSelected(const SourceSelectionKey& key)
{
    // An unknown key changes nothing, so the undo is kept in that case.
    if (!m_selected.remove(key))
        return false;
    m_clearedSelection.reset();
    return true;
}

void SourceBrowseMemory::clearSelection()
{
    // Clearing nothing keeps the earlier undo.
    if (m_selected.isEmpty())
        return;
    // The copy must be taken before the clear. It replaces any earlier one, so only the latest
    // clear can be undone.
    m_clearedSelection = m_selected;
    m_selected.clear();
}

bool SourceBrowseMemory::undoClearSelection()
{
    if (!m_clearedSelection)
        return false;
    m_selected = *m_clearedSelection;
    // The undo works once; a second call returns false until something is cleared again.
    m_clearedSelection.reset();
    return true;
}

// Creates the tab's memory on first use, so it belongs in writing methods. Reading methods use
// findTab, which returns null for an unknown tab and adds nothing.
SourceBrowseMemory::TabMemory& SourceBrowseMemory::tab(SourceInputScope scope)
{
    return m_tabs[scope];
}

const SourceBrowseMemory::TabMemory* SourceBrowseMemory::findTab(SourceInputScope scope) const
{
    const auto found = m_tabs.constFind(scope);
    return found == m_tabs.cend() ? nullptr : &*found;
}

// Keeps pageOrder from least to most recently used. Removing before appending means each number
// appears once.
void SourceBrowseMemory::touchPage(TabMemory& memory, int pageNumber)
{
    memory.pageOrder.removeOne(pageNumber);
    memory.pageOrder.append(pageNumber);
}

void SourceBrowseMemory::deduplicatePages(TabMemory& memory)
{
    // A listing that shifted between requests shows an entry again: it stays
    // only where it was first seen, and nowhere once that page is gone.
    QList<int> numbers = memory.pageOrder;
    // Ascending page numbers make the lower page keep an entry when two pages carry it at the same
    // position.
    std::sort(numbers.begin(), numbers.end());
    QSet<SourceSelectionKey> kept;
    for (const int number : numbers) {
        // The index operator would create an empty page for an unknown number, so pageOrder must
        // name only cached pages. evictPages removes from both for this reason.
        SourcePage& cached = memory.pages[number];
        QList<SourceBrowseEntry> entries;
        for (const SourceBrowseEntry& entry : cached.entries) {
            const SourceSelectionKey key = selectionKey(entry);
            // If page 1 shows an entry at 20 and page 2 shows it at 21, its first position is 20
            // and page 2 loses the row. The second test catches a repeat at the same position.
            if (memory.firstPositions.value(key) != entry.position || kept.contains(key))
                continue;
            kept.insert(key);
            entries.append(entry);
        }
        cached.entries = entries;
    }
}

void SourceBrowseMemory::evictPages(TabMemory& memory)
{
    while (memory.pageOrder.size() > kMaxPagesPerScope) {
        // Picks the least recently used page that is not in view.
        const auto victim = std::find_if(memory.pageOrder.begin(), memory.pageOrder.end(),
                                         [&memory](int number) { return number != memory.viewport.pageNumber; });
        // When the page in view is the only one in the order, it goes after all, so each pass
        // removes one number and the loop ends.
        const int number = victim == memory.pageOrder.end() ? memory.pageOrder.first() : *victim;
        memory.pageOrder.removeOne(number);
        memory.pages.remove(number);
    }
}

} // namespace korvel
