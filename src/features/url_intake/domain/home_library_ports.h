#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class LibraryDestinationResolver;
class LibraryRepository;

// What the home flows need of the media library, for a brand whose
// downloads are organised in it (Dunvale).
struct HomeLibraryServices {
    std::function<QString()> libraryRoot;
    // Whether the current root is confirmed, without asking.
    std::function<QCoro::Task<bool>()> isRootConfirmed;
    // Asks the user until the root is confirmed (true) or they decline.
    std::function<QCoro::Task<bool>()> ensureRootConfirmed;
    // The collection downloads go to by default; none is the Library Root.
    std::function<std::optional<QString>()> defaultCollectionId;
    // The effective download folder, read fresh; throws when it is unavailable.
    std::function<QCoro::Task<QString>()> downloadDestination;
    std::shared_ptr<LibraryRepository> repository;
    std::shared_ptr<LibraryDestinationResolver> resolver;
};

} // namespace korvel
