/*
 * Turns the explorer's state and the flat list of collections into media queries and subtree
 * figures. Both subtree functions first index the list by parent and then walk downwards, guarding
 * against parent cycles. content() decides which view the state stands for, and count() derives
 * its query from that result, so the two can't disagree about what matches.
 */
#include "features/library/presentation/library_explorer_queries.h"

#include <QSet>
#include <algorithm>

namespace korvel {

namespace {

using Children = QHash<QString, QStringList>;

// A collection without a parent appears in no child list, and one whose parent is not listed is
// filed under that parent's id all the same.
Children childrenByParent(const QList<LibraryCollection>& collections)
{
    Children children;
    for (const LibraryCollection& c : collections)
        if (c.parentId)
            children[*c.parentId].append(c.id);
    return children;
}

// Adds an id's direct count to its children's totals, keeping each finished total in `done`. If A
// holds 2 items, its child B 3 and B's child C 1, then C gives 1, B 4 and A 6.
qint64 totalOf(const QString& id, const Children& children, const QHash<QString, qint64>& direct,
               QHash<QString, qint64>& done, QSet<QString>& visiting)
{
    if (const auto hit = done.constFind(id); hit != done.constEnd())
        return *hit;
    // An id met again on the path being walked adds its direct count without descending, which
    // ends the recursion when parents form a cycle.
    if (visiting.contains(id))
        return direct.value(id, 0);
    visiting.insert(id);
    qint64 total = direct.value(id, 0);
    for (const QString& child : children.value(id))
        total += totalOf(child, children, direct, done, visiting);
    // Taken off again so that `visiting` holds only the current path, not everything seen so far.
    visiting.remove(id);
    done.insert(id, total);
    return total;
}

const QString* selectedCollection(const LibraryExplorerState& state)
{
    const auto* c = std::get_if<LibraryCollectionSelection>(&state.node);
    return c ? &c->collectionId : nullptr;
}

// Gives allFiles for a collection too, so content() deals with a selected collection before
// asking.
LibrarySystemNode systemNode(const LibraryExplorerState& state)
{
    const auto* s = std::get_if<LibrarySystemSelection>(&state.node);
    return s ? s->node : LibrarySystemNode::allFiles;
}

} // namespace

QStringList LibraryExplorerQueries::subtreeIds(const QList<LibraryCollection>& collections, const QString& collectionId)
{
    const Children children = childrenByParent(collections);
    QStringList result;
    QSet<QString> visited;
    QStringList stack{collectionId};
    while (!stack.isEmpty()) {
        // Taking from the end goes deep first and starts with the last child: for A with children
        // B and C the result is A, C, C's descendants, then B.
        const QString id = stack.takeLast();
        if (visited.contains(id))
            continue;
        visited.insert(id);
        result.append(id);
        stack.append(children.value(id));
    }
    return result;
}

QHash<QString, qint64> LibraryExplorerQueries::subtreeTotals(const QList<LibraryCollection>& collections,
                                                             const QHash<QString, qint64>& directCounts)
{
    const Children children = childrenByParent(collections);
    QHash<QString, qint64> done;
    for (const LibraryCollection& c : collections) {
        // The path starts empty for each collection, while `done` is shared, so a subtree already
        // added up through its parent is not walked again.
        QSet<QString> visiting;
        totalOf(c.id, children, directCounts, done, visiting);
    }
    return done;
}

int LibraryExplorerQueries::clampPage(int page, qint64 itemCount)
{
    // One is subtracted so that a full last page opens no empty one after it: if a page held 10
    // items, 20 items would end at page 1 and 21 at page 2.
    const qint64 last = itemCount > 0 ? (itemCount - 1) / LibraryMediaViews::kPageSize : 0;
    return int(std::clamp<qint64>(page, 0, last));
}

LibraryMediaQuery LibraryExplorerQueries::content(const LibraryExplorerState& state,
                                                  const QList<LibraryCollection>& collections)
{
    const QString search = state.search.trimmed();
    const bool hasSearch = !search.isEmpty();
    const int offset = std::max(0, state.page) * LibraryMediaViews::kPageSize;
    // Tested before the node, so a search over all folders gives the same query whichever node is
    // selected.
    if (hasSearch && state.scope == LibrarySearchScope::allFolders)
        return LibraryMediaViews::allFiles(state.filter, offset, search, state.sort);
    // A search in a collection reaches through its subtree; without one, the query names only the
    // collection itself.
    if (const QString* id = selectedCollection(state))
        return hasSearch ? LibraryMediaViews::collectionTreeItems(subtreeIds(collections, *id), state.filter, offset,
                                                                  search, state.sort)
                         : LibraryMediaViews::collectionItems(*id, state.filter, offset, state.sort);
    switch (systemNode(state)) {
    case LibrarySystemNode::recent:
        return LibraryMediaViews::recent(state.filter, offset, search, state.sort);
    case LibrarySystemNode::unsorted:
        return LibraryMediaViews::unsorted(state.filter, offset, search, state.sort);
    case LibrarySystemNode::allFiles:
    case LibrarySystemNode::playlists:
        break;
    }
    // Reached by allFiles and playlists alike: a search looks through all files, and without one
    // the root level shows the unsorted files.
    return hasSearch ? LibraryMediaViews::allFiles(state.filter, offset, search, state.sort)
                     : LibraryMediaViews::unsorted(state.filter, offset, QString(), state.sort);
}

LibraryMediaQuery LibraryExplorerQueries::count(const LibraryExplorerState& state,
                                                const QList<LibraryCollection>& collections)
{
    LibraryMediaQuery query = content(state, collections);
    // Only the paging is removed; filter, search and view stay as content() set them.
    query.limit.reset();
    query.offset = 0;
    return query;
}

} // namespace korvel
