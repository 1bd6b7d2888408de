#pragma once

#include "features/library/domain/library_collection.h"
#include "features/library/domain/playback_file_use.h"

#include <QList>
#include <QStringList>

namespace korvel {

class DatabaseSession;

// The checks a collection's whole subtree passes before its folder moves.
namespace LibrarySubtree {
// The collection and every descendant, in the order found.
QStringList ids(const QString& collectionId, const QList<LibraryCollection>& collections);
// Refuses while a download filed in it runs, or a file of it is in use.
void ensureIdle(DatabaseSession& s, const QStringList& ids, const PlaybackFileUseNow& playback);
// Every descendant's folder at the new place passes the folder path check.
void ensureFolderBudget(const LibraryCollection& collection, const QList<LibraryCollection>& collections,
                        const QString& newFolder);
// Every entry under the old folder, at the new place, stays within 260
// characters. A disk step: it lists the folder.
void ensureEntryBudget(const QString& oldFolder, const QString& newFolder);
} // namespace LibrarySubtree

} // namespace korvel
