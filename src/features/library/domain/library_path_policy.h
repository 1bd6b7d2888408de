#pragma once

#include <QString>

namespace korvel {

// Folder paths of the library: their comparable form and what a collection
// folder path may be.
namespace LibraryPathPolicy {
// Absolute, with "." and ".." resolved and no separator at the end.
QString canonical(const QString& path);
// Canonical forms equal, or the candidate lies below the root.
bool isSameOrInside(const QString& root, const QString& candidate);
bool isStrictlyInside(const QString& root, const QString& candidate);
// The most bytes one file or folder name may take on Linux file systems.
inline constexpr int kMaxNameBytes = 255;
bool isStorableName(const QString& name);
// Throws the validation error that names what is wrong with the folder path:
// characters no folder name may hold, or a path too long to leave room for
// file names inside it.
void ensureCollectionDirectory(const QString& folder);
} // namespace LibraryPathPolicy

} // namespace korvel
