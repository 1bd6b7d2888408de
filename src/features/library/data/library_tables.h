#pragma once

#include <QString>

namespace korvel {

// The tables the library keeps.
inline const QString kLibraryCollectionsTable = QStringLiteral("library_collections");
inline const QString kLibraryOperationsTable = QStringLiteral("library_file_operations");

} // namespace korvel
