/*
 * Puts a database behind the collection feed interface, so callers that hold a
 * LibraryCollectionFeed need not know AppDatabase, which is only forward declared here.
 */
#pragma once

#include "features/library/domain/library_collection_feed.h"

namespace korvel {

class AppDatabase;

// The collections as the database's library_collections rows give them.
class LibraryCollectionWatch final : public LibraryCollectionFeed {
public:
    explicit LibraryCollectionWatch(std::shared_ptr<AppDatabase> database);

    std::shared_ptr<DatabaseWatchBase>
    watchCollections(std::function<void(const QList<LibraryCollection>&)> onCollections,
                     std::function<void(std::exception_ptr)> onError) override;

private:
    std::shared_ptr<AppDatabase> m_database;
};

} // namespace korvel
