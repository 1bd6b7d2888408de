#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class LibraryDestinationResolver;
class LibraryRepository;

// What the home flows and the executions ask of the media library, for a
// brand whose downloads are organised in it (Dunvale).
class HomeLibraryServices {
public:
    virtual ~HomeLibraryServices() = default;

    virtual QString libraryRoot() const = 0;
    // Whether the current root is confirmed, without asking.
    virtual QCoro::Task<bool> isRootConfirmed() = 0;
    // Asks the user until the root is confirmed (true) or they decline.
    virtual QCoro::Task<bool> ensureRootConfirmed() = 0;
    // The collection downloads go to by default; none is the Library Root.
    virtual std::optional<QString> defaultCollectionId() const = 0;
    // The effective download folder, read fresh; throws when it is unavailable.
    virtual QCoro::Task<QString> downloadDestination() = 0;
    virtual std::shared_ptr<LibraryRepository> repository() const = 0;
    virtual std::shared_ptr<LibraryDestinationResolver> resolver() const = 0;
};

} // namespace korvel
