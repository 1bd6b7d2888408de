#pragma once

#include "features/library/domain/library_collection.h"

#include <QList>

namespace korvel {

// Folder steps every collection operation shares.
namespace LibraryFolders {
// The root, canonical and created when missing; throws the validation error
// "Choose a Library Root first" while none is chosen.
QString validatedRoot(const QString& root);
// The folder of the collection (the root for none): the root joined with the
// names from the top-most ancestor down.
QString resolvePath(const QString& root, const std::optional<QString>& collectionId,
                    const QList<LibraryCollection>& collections);
// The canonical candidate, refused when it lies outside the root.
QString containedPath(const QString& root, const QString& candidate);
} // namespace LibraryFolders

} // namespace korvel
