#pragma once

#include "features/library/domain/library_collection.h"
#include "features/library/domain/library_media.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace korvel {

// What the explorer shows, shared by every open explorer and kept while
// none is open.
struct LibraryExplorerState {
    LibraryNodeSelection node = LibrarySystemSelection{};
    LibrarySort sort = LibrarySort::modifiedNewest;
    LibraryMediaFilter filter = LibraryMediaFilter::all;
    LibrarySearchScope scope = LibrarySearchScope::currentFolder;
    QString search;
    QString folderSearch;
    int page = 0;
    bool storageOffline = false;
    bool operator==(const LibraryExplorerState&) const = default;
};

namespace LibraryExplorerQueries {
// The collection first, then each descendant once; a cycle is cut where it
// comes back. An unknown id gives itself alone.
QStringList subtreeIds(const QList<LibraryCollection>& collections, const QString& collectionId);
// Every listed collection's number of items in its whole subtree.
QHash<QString, qint64> subtreeTotals(const QList<LibraryCollection>& collections,
                                     const QHash<QString, qint64>& directCounts);
// The page limited to the pages `itemCount` items fill (at least page 0).
int clampPage(int page, qint64 itemCount);
// The page of items the state shows. Without a search the root level lists
// only files filed in no collection: the collections show as folders.
LibraryMediaQuery content(const LibraryExplorerState& state, const QList<LibraryCollection>& collections);
// The same match over all pages.
LibraryMediaQuery count(const LibraryExplorerState& state, const QList<LibraryCollection>& collections);
} // namespace LibraryExplorerQueries

} // namespace korvel
