#pragma once

#include "core/errors/app_exception.h"
#include "features/library/domain/collection_name_policy.h"

#include <exception>
#include <optional>

namespace korvel {

// A download's platform as the library shows it: "platforms.local" for
// local files, "platforms.unknown" for none, else the platform's name.
QString libraryPlatformLabel(const std::optional<QString>& platform, const TextLookup& tr);
// The reason a collection name is refused, in the person's language.
QString collectionNameProblemText(CollectionNameProblem problem, const TextLookup& tr);
// What a failed collection operation tells the person: the name or folder
// problem the library named, else that the operation failed.
QString libraryFolderFailureMessage(const std::exception_ptr& error, const TextLookup& tr);

} // namespace korvel
