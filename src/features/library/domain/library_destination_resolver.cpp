/*
 * Maps between collection ids and folders under a library root, in both directions. The caller
 * passes the root with each call, and the repository supplies the collections and their paths.
 * resolvePickedFolder builds on the exact path search but is more lenient: where that search
 * reports a failure, it still accepts the folder, just without a collection.
 */
#include "features/library/domain/library_destination_resolver.h"

#include "core/errors/app_exception.h"
#include "features/library/domain/library_path_policy.h"
#include "features/library/domain/library_repository.h"

namespace korvel {

namespace {

// Built outside the coroutines: GCC 12 mis-counts the copies of a braced
// temporary made inside a coroutine body.
LibraryDestination makeResolvedDestination(const QString& path, const std::optional<QString>& collectionId)
{
    LibraryDestination destination;
    destination.path = path;
    destination.collectionId = collectionId;
    return destination;
}

} // namespace

// The repository must be set, since the lookups call through it directly.
LibraryDestinationResolver::LibraryDestinationResolver(std::shared_ptr<LibraryRepository> repository)
    : m_repository(std::move(repository))
{
}

QCoro::Task<Result<LibraryDestination>> LibraryDestinationResolver::resolve(std::optional<QString> collectionId,
                                                                            QString root) const
{
    using Answer = Result<LibraryDestination>;
    // The coroutine holds its own reference, so the repository outlives a suspension even if the
    // resolver is destroyed meanwhile.
    const std::shared_ptr<LibraryRepository> repository = m_repository;
    const QString trimmedRoot = root.trimmed();
    if (trimmedRoot.isEmpty())
        co_return Answer::failure(AppException::validation(QStringLiteral("Library Root is not configured")));
    // The root needs no lookup, so this answer does not depend on the repository being readable.
    if (!collectionId)
        co_return Answer::success(makeResolvedDestination(trimmedRoot, std::nullopt));
    auto listing = repository->getCollections();
    const auto collections = co_await std::move(listing);
    if (collections.isFailure())
        co_return Answer::failure(collections.exceptionOrNull());
    const QList<LibraryCollection>& all = collections.dataOrThrow();
    // Checked on a fresh listing, so an id whose collection was deleted since it was chosen fails
    // here, before a path is asked for.
    const bool known = std::any_of(all.begin(), all.end(), [&](const LibraryCollection& c) { return c.id == *collectionId; });
    if (!known)
        co_return Answer::failure(AppException::storage(QStringLiteral("Selected destination is no longer available")));
    auto resolvingPath = repository->resolveCollectionPath(collectionId, trimmedRoot);
    const auto folder = co_await std::move(resolvingPath);
    if (folder.isFailure())
        co_return Answer::failure(folder.exceptionOrNull());
    co_return Answer::success(makeResolvedDestination(folder.dataOrThrow(), collectionId));
}

QCoro::Task<Result<std::optional<QString>>>
LibraryDestinationResolver::resolveCollectionIdForExactPath(QString folder, QString root) const
{
    using Answer = Result<std::optional<QString>>;
    const std::shared_ptr<LibraryRepository> repository = m_repository;
    if (folder.trimmed().isEmpty() || root.trimmed().isEmpty())
        co_return Answer::failure(AppException::validation(QStringLiteral("Download destination is not set")));
    // Both sides of each comparison go through canonical, so the match is not made on the raw
    // spelling of the paths.
    const QString wanted = LibraryPathPolicy::canonical(folder);
    if (wanted == LibraryPathPolicy::canonical(root))
        co_return Answer::success(std::nullopt);
    auto listing = repository->getCollections();
    const auto collections = co_await std::move(listing);
    if (collections.isFailure())
        co_return Answer::failure(collections.exceptionOrNull());
    for (const LibraryCollection& c : collections.dataOrThrow()) {
        // Paths are resolved one after another and the first match ends the search, so the cost
        // grows with the number of collections.
        auto resolvingPath = repository->resolveCollectionPath(c.id, root.trimmed());
        const auto path = co_await std::move(resolvingPath);
        // A collection whose path cannot be resolved is passed over, so it does not stop a later
        // one from matching.
        if (path.isSuccess() && LibraryPathPolicy::canonical(path.dataOrThrow()) == wanted)
            co_return Answer::success(c.id);
    }
    co_return Answer::failure(
        AppException::storage(QStringLiteral("Selected destination is no longer available"), folder));
}

QCoro::Task<std::optional<LibraryDestination>> LibraryDestinationResolver::resolvePickedFolder(QString folder,
                                                                                               QString root) const
{
    const QString picked = folder.trimmed();
    // A pick outside the root gives none, which differs from a destination that merely has no
    // collection.
    if (picked.isEmpty() || root.trimmed().isEmpty() || !LibraryPathPolicy::isStrictlyInside(root, picked))
        co_return std::nullopt;
    auto matching = resolveCollectionIdForExactPath(picked, root);
    const auto id = co_await std::move(matching);
    // Any failure of the search, a failed listing included, becomes "no collection". The path
    // stays as the user picked it, apart from trimming.
    co_return makeResolvedDestination(picked, id.isSuccess() ? id.dataOrThrow() : std::nullopt);
}

} // namespace korvel
