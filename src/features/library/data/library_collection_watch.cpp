/*
 * Serves the library's collections as a live list: one database watch on their table reads the
 * rows through readLibraryCollections and passes lists and failures to the caller's callbacks.
 */
#include "features/library/data/library_collection_watch.h"

#include "core/database/app_database.h"
#include "features/library/data/library_repository.h"

namespace korvel {

LibraryCollectionWatch::LibraryCollectionWatch(std::shared_ptr<AppDatabase> database)
    : m_database(std::move(database))
{
}

std::shared_ptr<DatabaseWatchBase>
LibraryCollectionWatch::watchCollections(std::function<void(const QList<LibraryCollection>&)> onCollections,
                                         std::function<void(std::exception_ptr)> onError)
{
    // The table named here has to match the one readLibraryCollections reads.
    return m_database->watch<QList<LibraryCollection>>({QStringLiteral("library_collections")},
                                                       &readLibraryCollections, std::move(onCollections),
                                                       std::move(onError));
}

} // namespace korvel
