#pragma once

#include "features/library/domain/library_destination_choice.h"

#include <QCoroTask>
#include <QString>
#include <optional>

namespace korvel {

// Where a mixed batch may be saved: the library destination the person
// chooses (after the Library Root is confirmed), a folder on the computer,
// and the application's default download collection.
class MixedBatchDestinations {
public:
    virtual ~MixedBatchDestinations() = default;

    // None when dismissed or when the Library Root is not confirmed.
    virtual QCoro::Task<std::optional<LibraryDestinationChoice>> choose(bool hasComputerFolder) = 0;
    // The system's folder dialog at `startFolder` when it exists; none when dismissed.
    virtual QCoro::Task<std::optional<QString>> pickFolder(std::optional<QString> startFolder) = 0;
    // Stores the default download collection every later download uses; none is the Library Root.
    virtual QCoro::Task<> commitDefaultCollection(std::optional<QString> collectionId) = 0;
    // The default destination's name: the collection's, else the Library Root folder's.
    virtual QString defaultLabel() const = 0;
};

} // namespace korvel
