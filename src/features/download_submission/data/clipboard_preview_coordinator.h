#pragma once

#include "core/providers/async_value.h"
#include "core/utils/format/lru_cache.h"
#include "features/download_model/domain/entities/video_preview.h"
#include "features/download_submission/domain/preview_resolver.h"

#include <QCoroTask>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

// One light preview per URL: answered from a small cache, shared by every
// caller while its fetch runs, fetched once otherwise.
class ClipboardPreviewCoordinator final : public PreviewResolver,
                                          public std::enable_shared_from_this<ClipboardPreviewCoordinator> {
public:
    using Fetch = std::function<QCoro::Task<std::optional<VideoPreview>>(QString url)>;

    explicit ClipboardPreviewCoordinator(Fetch fetch);

    // Fails with the fetch's error; a fetch that finds nothing gives a
    // preview without metadata.
    QCoro::Task<VideoPreview> resolve(QString url) override;

private:
    static QCoro::Task<VideoPreview> fetchInto(Fetch fetch, QString url);

    Fetch m_fetch;
    LruCache<QString, VideoPreview, 64> m_cache;
    QHash<QString, std::shared_ptr<AsyncValue<VideoPreview>>> m_inFlight;
};

} // namespace korvel
