#pragma once

#include "core/errors/result.h"
#include "features/download_model/domain/entities/library_filing.h"
#include "features/library/domain/library_collection.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>

namespace korvel {

class LibraryCollectionCreation;

// What the downloads of one organised start are filed into: a collection
// (possibly one still to be created), the folder they are saved into and the
// user playlist they join. Flows hand it explicitly to each start they make;
// it lives in a shared_ptr.
class LibraryOrganizationScope final : public std::enable_shared_from_this<LibraryOrganizationScope> {
public:
    using CreateCollection = std::function<QCoro::Task<Result<QString>>(LibraryProvisionalCollection)>;

    LibraryOrganizationScope() = default;
    LibraryOrganizationScope(std::optional<QString> collectionId, std::optional<QString> destinationPath,
                             std::optional<LibraryProvisionalCollection> newCollection,
                             std::optional<QString> userPlaylistId);

    const std::optional<QString>& collectionId() const { return m_collectionId; }
    // An empty folder counts as none.
    std::optional<QString> destinationPath() const;
    const std::optional<LibraryProvisionalCollection>& newCollection() const { return m_newCollection; }
    const std::optional<QString>& userPlaylistId() const { return m_userPlaylistId; }
    void setNewUserPlaylist(QString id, QString title);

    // The collection id, creating the scope's new collection on first use.
    // Callers that ask while a creation runs share it, and its failure; a
    // later call after a failure tries again.
    QCoro::Task<Result<std::optional<QString>>> resolveCollectionId(CreateCollection create);

    // What a row created in this scope records.
    LibraryFiling filing() const;

private:
    std::optional<QString> m_collectionId;
    std::optional<QString> m_destinationPath;
    std::optional<LibraryProvisionalCollection> m_newCollection;
    std::optional<QString> m_userPlaylistId;
    std::optional<QString> m_newUserPlaylistId;
    std::optional<QString> m_newUserPlaylistTitle;
    std::shared_ptr<LibraryCollectionCreation> m_creation;
};

// One creation of a scope's collection that several callers wait for.
class LibraryCollectionCreation final : public QObject {
    Q_OBJECT
public:
    bool settled = false;
    Result<QString> result;

Q_SIGNALS:
    void finished();
};

} // namespace korvel
