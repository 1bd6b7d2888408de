/*
 * Keeps one state value and replaces it whole: a setter edits a copy, and update() stores that
 * copy and signals only if it differs from the current one. The single changed() signal serves all
 * the properties, so a listener rereads whichever it shows.
 */
#include "features/library/presentation/library_explorer_notifier.h"

#include <algorithm>

namespace korvel {

LibraryExplorerNotifier::LibraryExplorerNotifier(QObject* parent)
    : QObject(parent)
{
}

namespace {
// The next state: one field changed and, where the view it shows is new,
// back at the first page.
template <typename Edit>
LibraryExplorerState edited(LibraryExplorerState state, Edit edit, bool firstPage)
{
    edit(state);
    // Runs after the edit, so a filter chosen on page 3 leads to page 0 of the new result instead
    // of a page it may not have.
    if (firstPage)
        state.page = 0;
    return state;
}
} // namespace

void LibraryExplorerNotifier::update(LibraryExplorerState next)
{
    // The whole state is compared, page included: choosing the current sort again does nothing on
    // page 0, but on page 2 it goes back to page 0 and signals.
    if (next == m_state)
        return;
    // Stored before the signal, so that a slot reading the properties sees the new state.
    m_state = std::move(next);
    Q_EMIT changed();
}

void LibraryExplorerNotifier::select(LibraryNodeSelection node)
{
    update(edited(m_state, [&](LibraryExplorerState& s) { s.node = std::move(node); }, true));
}

void LibraryExplorerNotifier::setSort(LibrarySort sort)
{
    update(edited(m_state, [&](LibraryExplorerState& s) { s.sort = sort; }, true));
}

void LibraryExplorerNotifier::setFilter(LibraryMediaFilter filter)
{
    update(edited(m_state, [&](LibraryExplorerState& s) { s.filter = filter; }, true));
}

void LibraryExplorerNotifier::setScope(LibrarySearchScope scope)
{
    update(edited(m_state, [&](LibraryExplorerState& s) { s.scope = scope; }, true));
}

void LibraryExplorerNotifier::setSearch(const QString& text)
{
    update(edited(m_state, [&](LibraryExplorerState& s) { s.search = text; }, true));
}

void LibraryExplorerNotifier::setFolderSearch(const QString& text)
{
    // The folder search keeps the page, since content() does not use this text to choose media
    // items.
    update(edited(m_state, [&](LibraryExplorerState& s) { s.folderSearch = text; }, false));
}

void LibraryExplorerNotifier::setPage(int page)
{
    // Only the lower bound is kept here, as the item count is not known: -1 becomes 0, while a
    // page past the end is stored as given.
    update(edited(m_state, [&](LibraryExplorerState& s) { s.page = std::max(0, page); }, false));
}

void LibraryExplorerNotifier::setStorageOffline(bool offline)
{
    update(edited(m_state, [&](LibraryExplorerState& s) { s.storageOffline = offline; }, false));
}

QString LibraryExplorerNotifier::selectedCollectionId() const
{
    const auto* c = std::get_if<LibraryCollectionSelection>(&m_state.node);
    return c ? c->collectionId : QString();
}

int LibraryExplorerNotifier::systemNode() const
{
    const auto* s = std::get_if<LibrarySystemSelection>(&m_state.node);
    return s ? int(s->node) : -1;
}

} // namespace korvel
