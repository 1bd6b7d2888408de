/*
 * Works out the collection hierarchy from a flat list whose entries name their parents. buildTree
 * goes down from the top-level entries, while depthOf and isDescendant climb the parent links from
 * one entry. Nothing is kept between calls, so an answer is only as fresh as the list passed in.
 */
#include "features/library/domain/collection_tree_policy.h"

#include "features/download_model/domain/entities/domain_errors.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace korvel {

namespace {

using CollectionGroups = QHash<QString, QList<LibraryCollection>>;

// Top-level collections are grouped under the empty key.
CollectionGroups groupCollectionsByParent(const QList<LibraryCollection>& collections)
{
    CollectionGroups groups;
    for (const LibraryCollection& c : collections)
        groups[c.parentId.value_or(QString())].append(c);
    for (QList<LibraryCollection>& group : groups)
        std::sort(group.begin(), group.end(), [](const LibraryCollection& a, const LibraryCollection& b) {
            // The id settles equal positions, since std::sort does not keep the input order of
            // equal elements.
            return a.siblingPosition != b.siblingPosition ? a.siblingPosition < b.siblingPosition : a.id < b.id;
        });
    return groups;
}

// Handles one sibling group per call. A collection without children has no group, so the lookup
// gives an empty list and the recursion ends there.
QList<LibraryCollectionNode> visitCollectionGroup(const CollectionGroups& groups, const QString& parent, int depth,
                                                  QSet<QString>& path)
{
    QList<LibraryCollectionNode> nodes;
    for (const LibraryCollection& c : groups.value(parent)) {
        // Top-level entries have depth 1, so with a limit of 8 an entry at depth 9 throws.
        if (depth > CollectionTreePolicy::maxDepth || path.contains(c.id))
            throw FormatError(QStringLiteral("Invalid Collection hierarchy"));
        path.insert(c.id);
        nodes.append({c, visitCollectionGroup(groups, c.id, depth + 1, path)});
        // Keeps the shared set down to the chain above the current entry, without siblings already
        // finished.
        path.remove(c.id);
    }
    return nodes;
}

} // namespace

QList<LibraryCollectionNode> CollectionTreePolicy::buildTree(const QList<LibraryCollection>& collections)
{
    QSet<QString> path;
    return visitCollectionGroup(groupCollectionsByParent(collections), QString(), 1, path);
}

int CollectionTreePolicy::depthOf(const std::optional<QString>& id, const QList<LibraryCollection>& collections)
{
    if (!id)
        return 0;
    // The pointers refer into the caller's list, which must stay unchanged during the walk.
    QHash<QString, const LibraryCollection*> byId;
    for (const LibraryCollection& c : collections)
        byId.insert(c.id, &c);
    QSet<QString> seen;
    std::optional<QString> current = id;
    int depth = 0;
    // With c under b under a, starting at c counts c, b and a, then finds no parent and returns 3.
    while (current) {
        if (seen.contains(*current))
            throw FormatError(QStringLiteral("Collection hierarchy contains a cycle"));
        const LibraryCollection* collection = byId.value(*current);
        if (!collection)
            throw FormatError(QStringLiteral("Collection no longer exists"));
        seen.insert(*current);
        if (++depth > maxDepth)
            throw FormatError(QStringLiteral("Collection hierarchy is too deep"));
        current = collection->parentId;
    }
    return depth;
}

bool CollectionTreePolicy::isDescendant(const QString& ancestorId, const QString& candidateId,
                                        const QList<LibraryCollection>& collections)
{
    QHash<QString, const LibraryCollection*> byId;
    for (const LibraryCollection& c : collections)
        byId.insert(c.id, &c);
    QSet<QString> seen;
    const LibraryCollection* current = byId.value(candidateId);
    while (current && current->parentId && !seen.contains(current->id)) {
        // Compared by id before the lookup, so the ancestor itself need not be in the list.
        if (*current->parentId == ancestorId)
            return true;
        seen.insert(current->id);
        // An id that is not in the map gives a null pointer, which ends the loop.
        current = byId.value(*current->parentId);
    }
    return false;
}

} // namespace korvel
