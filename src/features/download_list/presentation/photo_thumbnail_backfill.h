#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>

namespace korvel {

// Local thumbnails for the photos of an open TikTok post. The service is
// asked only when the list of finished photos without a thumbnail changes,
// and a photo it could not make a thumbnail for is not asked about again
// while the app runs.
class PhotoThumbnailBackfill final {
public:
    // Makes the thumbnails; answers the ids it could not make.
    using Ensure = std::function<QCoro::Task<QSet<qint64>>(QList<DownloadEntity>)>;

    explicit PhotoThumbnailBackfill(Ensure ensure)
        : m_ensure(std::move(ensure)) {}

    // The post's downloads as they are now; `context` bounds the request.
    void update(const DownloadRecords& downloads, QObject* context);
    int requests() const { return m_requests; }
    const QSet<qint64>& failedIds() const { return *m_failed; }

private:
    Ensure m_ensure;
    QList<qint64> m_asked;
    std::shared_ptr<QSet<qint64>> m_failed = std::make_shared<QSet<qint64>>();
    int m_requests = 0;
};

} // namespace korvel
