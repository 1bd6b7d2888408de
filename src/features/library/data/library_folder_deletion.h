#pragma once

#include "core/errors/result.h"
#include "features/library/data/library_sync.h"
#include "features/library/domain/library_collection.h"
#include "features/library/domain/library_file_work.h"

#include <QCoroTask>
#include <memory>
#include <variant>

namespace korvel {

class AppDatabase;
class LibraryRepository;
class LibraryWorkQueue;

// Deletes a collection with its folder: only when empty, by moving its
// contents up into the parent folder, or with everything in it through a
// staging folder that a crash leaves for `recoverPendingDelete`. A folder
// removed outside the application is forgotten in the database alone.
class LibraryFolderDeletionService final {
public:
    using Done = std::monostate;
    static const QString journalKey;

    LibraryFolderDeletionService(std::shared_ptr<AppDatabase> database, std::shared_ptr<LibraryRepository> repository,
                                 std::shared_ptr<LibraryWorkQueue> queue,
                                 std::shared_ptr<LibrarySync> sync = systemLibrarySync());

    QCoro::Task<Result<LibraryFolderDeleteImpact>> measure(QString collectionId, QString root) const;
    QCoro::Task<Result<Done>> deleteFolder(LibraryCollection collection, QString root,
                                           LibraryFolderDeleteMode mode) const;
    // Whether it cleared a pending record; throws for a record it cannot read.
    QCoro::Task<bool> recoverPendingDelete() const;

private:
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<LibraryRepository> m_repository;
    std::shared_ptr<LibraryWorkQueue> m_queue;
    std::shared_ptr<LibrarySync> m_sync;
};

} // namespace korvel
