/*
 * Turns the thumbnail service and the download store into the function that the photo backfill
 * calls. It has the service work through a batch, then reads each photo's stored row again and
 * returns the ids that still have no thumbnail path.
 */
#include "features/home/wiring/photo_thumbnails_through_service.h"

#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/thumbnails/download_thumbnail_service.h"

namespace korvel {

namespace {

QCoro::Task<QSet<qint64>> ensureThrough(std::shared_ptr<DownloadThumbnailService> service,
                                        std::shared_ptr<DownloadLocalDataSource> store,
                                        QList<DownloadEntity> photos) {
    auto making = service->ensureThumbnails(photos);
    // The rows are read only after this has ended; reading them earlier could miss a path stored
    // in the meantime.
    co_await std::move(making);
    QSet<qint64> refused;
    for (const DownloadEntity& photo : photos) {
        auto reading = store->getDownloadById(photo.id);
        const std::optional<Download> row = co_await std::move(reading);
        // A row that no longer exists gives no path, and a path of blanks is trimmed to nothing
        // below, so both end up refused. An empty batch gives an empty set.
        const std::optional<QString> path =
            row ? DownloadMapper::toDomain(*row).localThumbnailPath : std::nullopt;
        if (path.value_or(QString()).trimmed().isEmpty())
            refused.insert(photo.id);
    }
    co_return refused;
}

} // namespace

PhotoThumbnailBackfill::Ensure
photoThumbnailsThroughService(std::shared_ptr<DownloadThumbnailService> service,
                              std::shared_ptr<DownloadLocalDataSource> store) {
    return [service, store](QList<DownloadEntity> photos) {
        return ensureThrough(service, store, std::move(photos));
    };
}

} // namespace korvel
