#pragma once

#include "features/library/domain/library_repository.h"

#include <QList>
#include <memory>

namespace korvel {

class AppDatabase;
class DatabaseSession;

// Every collection row, ordered by parent, sibling position and id.
QList<LibraryCollection> readLibraryCollections(DatabaseSession& session);

class LibraryRepositoryImpl final : public LibraryRepository {
public:
    explicit LibraryRepositoryImpl(std::shared_ptr<AppDatabase> database);

    QCoro::Task<Result<QList<LibraryCollection>>> getCollections() override;
    QCoro::Task<Result<QString>> resolveCollectionPath(std::optional<QString> collectionId, QString root) override;
    QCoro::Task<Result<LibraryCollection>> createCollection(QString root, QString name,
                                                            std::optional<QString> parentId) override;
    QCoro::Task<Result<LibraryCollection>> createProvisionalCollection(QString requestedId, QString root,
                                                                       QString name,
                                                                       std::optional<QString> parentId) override;
    QCoro::Task<Result<Done>> discardProvisionalCollection(QString collectionId, QString root) override;

private:
    std::shared_ptr<AppDatabase> m_database;
};

} // namespace korvel
