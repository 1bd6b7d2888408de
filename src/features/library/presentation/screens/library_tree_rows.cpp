/*
 * Turns the flat list of collections into rows for the tree pane, the child folders of one node,
 * and the path from the top to a collection. Each call builds its own parent and id index, then
 * walks it down for rows or up for ancestors. The results are copies and keep no link to the
 * index.
 */
#include "features/library/presentation/screens/library_tree_rows.h"

namespace korvel {

namespace {

// Points into the list given to treeOf, so that list must outlive the index and stay unmodified.
// Top-level collections sit under the empty string key.
struct Tree {
    QHash<QString, QList<const LibraryCollection*>> children;
    QHash<QString, const LibraryCollection*> byId;
};

Tree treeOf(const QList<LibraryCollection>& collections)
{
    Tree tree;
    // Every id is indexed before a parent is looked up, since a child may come before its parent
    // in the list.
    for (const LibraryCollection& c : collections)
        tree.byId.insert(c.id, &c);
    for (const LibraryCollection& c : collections)
        // A parent that is gone leaves its child at the top, where it stays reachable.
        tree.children[c.parentId && tree.byId.contains(*c.parentId) ? *c.parentId : QString()].append(&c);
    return tree;
}

LibraryTreeRow rowOf(const LibraryCollection& c, const Tree& tree, const QHash<QString, qint64>& totals, int depth)
{
    return {c.id, c.name, depth, totals.value(c.id, 0), !tree.children.value(c.id).isEmpty(), false};
}

// The collections that match the filter and every ancestor of one.
QSet<QString> shownByFilter(const QList<LibraryCollection>& collections, const Tree& tree, const QString& filter)
{
    QSet<QString> shown;
    for (const LibraryCollection& c : collections) {
        if (!c.name.contains(filter, Qt::CaseInsensitive))
            continue;
        const LibraryCollection* at = &c;
        // Stops at an id already shown, because its ancestors were added with it. This also ends
        // the climb when parents form a loop.
        while (at && !shown.contains(at->id)) {
            shown.insert(at->id);
            at = at->parentId ? tree.byId.value(*at->parentId) : nullptr;
        }
    }
    return shown;
}

void appendChildren(QList<LibraryTreeRow>& rows, const Tree& tree, const QHash<QString, qint64>& totals,
                    const QString& parent, int depth, const QSet<QString>& expanded, const QSet<QString>* shown,
                    QSet<QString>& visited)
{
    for (const LibraryCollection* c : tree.children.value(parent)) {
        // The visited set lists an id once, even if the collections repeat it, and keeps the
        // recursion finite.
        if ((shown && !shown->contains(c->id)) || visited.contains(c->id))
            continue;
        visited.insert(c->id);
        LibraryTreeRow row = rowOf(*c, tree, totals, depth);
        // A filter opens every shown row, so matches deep in the tree appear whatever the stored
        // expansion.
        row.expanded = shown || expanded.contains(c->id);
        rows.append(row);
        if (row.expanded)
            appendChildren(rows, tree, totals, c->id, depth + 1, expanded, shown, visited);
    }
}

} // namespace

QList<LibraryTreeRow> LibraryTreeRows::tree(const QList<LibraryCollection>& collections,
                                            const QHash<QString, qint64>& totals, const QSet<QString>& expanded,
                                            const QString& rootName, const QString& filter)
{
    const Tree tree = treeOf(collections);
    const QString needle = filter.trimmed();
    const QSet<QString> shown = needle.isEmpty() ? QSet<QString>() : shownByFilter(collections, tree, needle);
    LibraryTreeRow root{rootId, rootName, 0, 0, !tree.children.value(QString()).isEmpty(),
                        !needle.isEmpty() || expanded.contains(rootId)};
    // Adds top-level totals only: 3 and 4 give 7, and a nested collection's own entry is not added
    // again.
    for (const LibraryCollection* c : tree.children.value(QString()))
        root.total += totals.value(c->id, 0);
    QList<LibraryTreeRow> rows{root};
    QSet<QString> visited;
    // Passing null means no filter; an empty set would hide every collection, which is right when
    // a filter matches nothing.
    if (root.expanded)
        appendChildren(rows, tree, totals, QString(), 1, expanded, needle.isEmpty() ? nullptr : &shown, visited);
    return rows;
}

QList<LibraryTreeRow> LibraryTreeRows::folders(const QList<LibraryCollection>& collections,
                                               const QHash<QString, qint64>& totals,
                                               const std::optional<QString>& parentId)
{
    const Tree tree = treeOf(collections);
    QList<LibraryTreeRow> rows;
    for (const LibraryCollection* c : tree.children.value(parentId.value_or(QString())))
        rows.append(rowOf(*c, tree, totals, 0));
    return rows;
}

QList<LibraryCollection> LibraryTreeRows::path(const QList<LibraryCollection>& collections,
                                               const QString& collectionId)
{
    const Tree tree = treeOf(collections);
    QList<LibraryCollection> path;
    QSet<QString> visited;
    const LibraryCollection* at = tree.byId.value(collectionId);
    // An unknown id gives an empty path, and a parent loop ends at the first repeated id.
    while (at && !visited.contains(at->id)) {
        visited.insert(at->id);
        path.prepend(*at);
        at = at->parentId ? tree.byId.value(*at->parentId) : nullptr;
    }
    return path;
}

} // namespace korvel
