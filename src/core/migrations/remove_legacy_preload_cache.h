#pragma once

#include <QString>
#include <qcorotask.h>

namespace korvel {

// Deletes the retired "preload_cache" folder under the cache folder.
class RemoveLegacyPreloadCache final {
public:
    // Never throws; the deletion runs on a worker thread.
    static QCoro::Task<> run(QString cacheDirectory);
};

} // namespace korvel
