#pragma once

#include "core/errors/result.h"
#include "features/library/domain/library_collection.h"

#include <QCoroTask>
#include <memory>

namespace korvel {

class LibraryRepository;

// Turns a collection choice into the folder a download is saved into, and
// a folder the user picked back into a collection choice.
class LibraryDestinationResolver final {
public:
    explicit LibraryDestinationResolver(std::shared_ptr<LibraryRepository> repository);

    // None gives the root itself.
    QCoro::Task<Result<LibraryDestination>> resolve(std::optional<QString> collectionId, QString root) const;
    // A folder strictly inside the root, with the collection whose folder it
    // is exactly (none when it is no collection's); none for the root itself
    // and for folders outside it.
    QCoro::Task<std::optional<LibraryDestination>> resolvePickedFolder(QString folder, QString root) const;
    // The collection whose folder is exactly the given one; none for the root.
    QCoro::Task<Result<std::optional<QString>>> resolveCollectionIdForExactPath(QString folder, QString root) const;

private:
    std::shared_ptr<LibraryRepository> m_repository;
};

} // namespace korvel
