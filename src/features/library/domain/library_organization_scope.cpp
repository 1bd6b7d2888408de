/*
 * Resolves a planned collection to a real id, running one creation at a time. The first caller of
 * resolveCollectionId runs the creation and leaves its result in a shared
 * LibraryCollectionCreation; callers arriving meanwhile suspend on that object's signal and read
 * the same result. Success stores the id in the scope, so later calls return at once and filing()
 * includes it.
 */
#include "features/library/domain/library_organization_scope.h"

#include <qcorosignal.h>

namespace korvel {

LibraryOrganizationScope::LibraryOrganizationScope(std::optional<QString> collectionId,
                                                   std::optional<QString> destinationPath,
                                                   std::optional<LibraryProvisionalCollection> newCollection,
                                                   std::optional<QString> userPlaylistId)
    : m_collectionId(std::move(collectionId))
    , m_destinationPath(std::move(destinationPath))
    , m_newCollection(std::move(newCollection))
    , m_userPlaylistId(std::move(userPlaylistId))
{
}

std::optional<QString> LibraryOrganizationScope::destinationPath() const
{
    if (!m_destinationPath || m_destinationPath->isEmpty())
        return std::nullopt;
    return m_destinationPath;
}

void LibraryOrganizationScope::setNewUserPlaylist(QString id, QString title)
{
    m_newUserPlaylistId = std::move(id);
    m_newUserPlaylistTitle = std::move(title);
}

QCoro::Task<Result<std::optional<QString>>> LibraryOrganizationScope::resolveCollectionId(CreateCollection create)
{
    using Answer = Result<std::optional<QString>>;
    if (m_collectionId || !m_newCollection)
        co_return Answer::success(m_collectionId);
    // Keeps the scope and its members alive across the awaits, even if the caller lets go; the
    // scope must already be owned by a shared_ptr, or this throws std::bad_weak_ptr.
    const std::shared_ptr<LibraryOrganizationScope> self = shared_from_this();
    std::shared_ptr<LibraryCollectionCreation> creation = m_creation;
    if (!creation) {
        creation = std::make_shared<LibraryCollectionCreation>();
        // Published before the first await, so a second caller finds this attempt and waits
        // instead of creating another collection.
        m_creation = creation;
        const LibraryProvisionalCollection planned = *m_newCollection;
        auto creating = create(planned);
        creation->result = co_await std::move(creating);
        // Set before the signal, since waiters read the result as soon as they resume, and a
        // caller arriving after the signal must not wait for it.
        creation->settled = true;
        Q_EMIT creation->finished();
    } else if (!creation->settled) {
        co_await qCoro(creation.get(), &LibraryCollectionCreation::finished);
    }
    if (creation->result.isFailure()) {
        // A waiter may resume after a retry has begun, so only the failed attempt is cleared, not
        // a newer one.
        if (m_creation == creation)
            m_creation.reset();
        co_return Answer::failure(creation->result.exceptionOrNull());
    }
    m_collectionId = creation->result.dataOrThrow();
    co_return Answer::success(m_collectionId);
}

LibraryFiling LibraryOrganizationScope::filing() const
{
    return {m_collectionId, m_userPlaylistId, m_newUserPlaylistId, m_newUserPlaylistTitle};
}

} // namespace korvel
