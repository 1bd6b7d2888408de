#pragma once

#include <QString>
#include <optional>

namespace korvel {

enum class LibraryDestinationChoiceType { root, collection, computerFolder };

// What the user picked in the library destination dialog; a collection
// choice carries its id.
struct LibraryDestinationChoice {
    LibraryDestinationChoiceType type = LibraryDestinationChoiceType::root;
    std::optional<QString> collectionId;
    bool operator==(const LibraryDestinationChoice&) const = default;
};

} // namespace korvel
