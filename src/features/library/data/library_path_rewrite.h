#pragma once

#include <QString>

namespace korvel {

class DatabaseSession;

// After a collection folder moved on disk: the stored places of everything
// under it follow, inside the caller's transaction.
namespace LibraryPathRewrite {
// The save paths of the non-vaulted downloads filed in the collection or
// below it (with the conversion inputs that read their files), and the
// folders of every asset at or below the old folder.
void rewriteSubtree(DatabaseSession& s, const QString& collectionId, const QString& oldFolder,
                    const QString& newFolder);
// The folder at the same place under the new folder; none outside the old one.
std::optional<QString> moved(const QString& folder, const QString& oldFolder, const QString& newFolder);
} // namespace LibraryPathRewrite

} // namespace korvel
