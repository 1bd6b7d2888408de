#include "features/download_list/presentation/photo_thumbnail_backfill.h"

#include "core/utils/async/detach.h"
#include "features/download_list/domain/tiktok_post_detail.h"

namespace korvel {

namespace {

QCoro::Task<> ensureAndRemember(PhotoThumbnailBackfill::Ensure ensure, QList<DownloadEntity> photos,
                                std::shared_ptr<QSet<qint64>> failed) {
    auto making = ensure(std::move(photos));
    const QSet<qint64> refused = co_await std::move(making);
    failed->unite(refused);
}

} // namespace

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
