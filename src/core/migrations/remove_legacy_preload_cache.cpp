/*
 * Removes one retired cache folder on a thread pool thread while the caller awaits the result.
 */
#include "core/migrations/remove_legacy_preload_cache.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>

namespace korvel {

namespace {
void removePreloadCache(const QString& cacheDirectory) {
    // Only ever an absolute folder named preload_cache: never the working folder.
    if (!QDir::isAbsolutePath(cacheDirectory))
        return;
    // For "/home/u/.cache" this gives "/home/u/.cache/preload_cache"; a relative or empty path has
    // already returned above.
    QDir folder(QDir(cacheDirectory).filePath(QStringLiteral("preload_cache")));
    if (folder.dirName() == QLatin1String("preload_cache") && folder.exists())
        folder.removeRecursively();
}
} // namespace

QCoro::Task<> RemoveLegacyPreloadCache::run(QString cacheDirectory) {
    QFuture<void> removal = QtConcurrent::run(&removePreloadCache, cacheDirectory);
    co_await std::move(removal);
}

} // namespace korvel
