#pragma once

#include "features/library/domain/library_collection.h"

#include <QList>

namespace korvel {

// One collection with its children in sibling order.
struct LibraryCollectionNode {
    LibraryCollection collection;
    QList<LibraryCollectionNode> children;
};

namespace CollectionTreePolicy {
inline constexpr int maxDepth = 8;
// The forest of top-level collections; a collection whose parent is gone is
// left out. Throws FormatError "Invalid Collection hierarchy" for a cycle or
// a tree deeper than maxDepth.
QList<LibraryCollectionNode> buildTree(const QList<LibraryCollection>& collections);
// 0 for the Library Root, 1 for a top-level collection; throws FormatError
// for a cycle, a missing collection or a chain deeper than maxDepth.
int depthOf(const std::optional<QString>& id, const QList<LibraryCollection>& collections);
// Whether the candidate lies below the ancestor; a collection is not its own
// descendant. A cycle or a missing parent ends the walk with false.
bool isDescendant(const QString& ancestorId, const QString& candidateId, const QList<LibraryCollection>& collections);
} // namespace CollectionTreePolicy

} // namespace korvel
