#pragma once

#include "features/library/domain/library_collection.h"

#include <QList>
#include <exception>
#include <functional>
#include <memory>

namespace korvel {

class DatabaseWatchBase;

// The library's collections as they change.
class LibraryCollectionFeed {
public:
    virtual ~LibraryCollectionFeed() = default;
    // Tells every collection, ordered by parent, sibling position and id, now
    // and after each change, and each failed read, while the answer is held.
    virtual std::shared_ptr<DatabaseWatchBase>
    watchCollections(std::function<void(const QList<LibraryCollection>&)> onCollections,
                     std::function<void(std::exception_ptr)> onError) = 0;
};

} // namespace korvel
