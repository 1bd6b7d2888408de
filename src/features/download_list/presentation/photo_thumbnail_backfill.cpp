#include "features/download_list/presentation/photo_thumbnail_backfill.h"

#include "core/utils/async/detach.h"
#include "features/download_list/domain/tiktok_post_detail.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_mapper.h"
#include "features/download_runtime/data/thumbnails/download_thumbnail_service.h"

namespace korvel {

namespace {

QCoro::Task<> ensureAndRemember(PhotoThumbnailBackfill::Ensure ensure, QList<DownloadEntity> photos,
                                std::shared_ptr<QSet<qint64>> failed) {
    auto making = ensure(std::move(photos));
    const QSet<qint64> refused = co_await std::move(making);
    failed->unite(refused);
}

QCoro::Task<QSet<qint64>> ensureThrough(std::shared_ptr<DownloadThumbnailService> service,
                                        std::shared_ptr<DownloadLocalDataSource> store, QList<DownloadEntity> photos) {
    auto making = service->ensureThumbnails(photos);
    co_await std::move(making);
    QSet<qint64> refused;
    for (const DownloadEntity& photo : photos) {
        auto reading = store->getDownloadById(photo.id);
        const std::optional<Download> row = co_await std::move(reading);
        const std::optional<QString> path = row ? DownloadMapper::toDomain(*row).localThumbnailPath : std::nullopt;
        if (path.value_or(QString()).trimmed().isEmpty())
            refused.insert(photo.id);
    }
    co_return refused;
}

} // namespace

PhotoThumbnailBackfill::Ensure PhotoThumbnailBackfill::throughService(std::shared_ptr<DownloadThumbnailService> service,
                                                                      std::shared_ptr<DownloadLocalDataSource> store) {
    return [service, store](QList<DownloadEntity> photos) { return ensureThrough(service, store, std::move(photos)); };
}

void PhotoThumbnailBackfill::update(const DownloadRecords& downloads, QObject* context) {
    if (!m_ensure)
        return;
    // The service makes thumbnails of finished files only. The list is
    // compared whole, so a refused photo does not change it by dropping out.
    QList<DownloadEntity> photos;
    QList<qint64> ids;
    for (const DownloadEntity& d : TikTokPostDetail::photoThumbnailCandidates(downloads)) {
        if (d.status != DownloadStatus::completed)
            continue;
        ids << d.id;
        if (!m_failed->contains(d.id))
            photos << d;
    }
    if (ids == m_asked)
        return;
    m_asked = ids;
    if (photos.isEmpty())
        return;
    ++m_requests;
    detach(ensureAndRemember(m_ensure, std::move(photos), m_failed), context);
}

} // namespace korvel
