/*
 * Settles on one folder by trying the narrowest choice first, and asks the repository only when a
 * collection has to be turned into a path.
 */
#include "features/library/presentation/library_download_destination.h"

#include "features/download_model/domain/entities/domain_errors.h"
#include "features/library/domain/library_repository.h"

#include <QFileInfo>

namespace korvel {

QCoro::Task<QString> resolveLibraryDownloadDestination(std::optional<QString> saveLocation, QString libraryRoot,
                                                       std::optional<QString> collectionId,
                                                       std::shared_ptr<LibraryRepository> repository)
{
    // A save location of only spaces counts as unset and falls through to the collection or the
    // root.
    if (saveLocation && !saveLocation->trimmed().isEmpty()) {
        if (!QFileInfo(*saveLocation).isDir())
            throw StateError(QStringLiteral("Selected download destination is unavailable"));
        // Returned untrimmed, exactly as the directory check above saw it.
        co_return *saveLocation;
    }
    if (!collectionId)
        co_return libraryRoot;
    auto resolvingPath = repository->resolveCollectionPath(collectionId, libraryRoot);
    const auto folder = co_await std::move(resolvingPath);
    co_return folder.dataOrThrow();
}

} // namespace korvel
