#pragma once

#include "core/providers/async_value.h"
#include "core/utils/format/lru_cache.h"
#include "features/download_model/domain/entities/video_preview.h"
#include "features/download_submission/domain/preview_resolver.h"

#include <QCoroTask>
#include <QHash>
#include <functional>
#include <memory>

namespace korvel {

// One light preview per URL: answered from a small cache of rich previews,
// shared by every caller while its fetch runs, fetched once otherwise. Each
// fetched URL, and each rich preview, goes to the extraction history.
class ClipboardPreviewCoordinator final : public PreviewResolver,
                                          public std::enable_shared_from_this<ClipboardPreviewCoordinator> {
public:
    using Fetch = std::function<QCoro::Task<VideoPreview>(QString url)>;
    struct History {
        std::function<QCoro::Task<>(QString url)> rememberUrl;
        std::function<QCoro::Task<>(VideoPreview preview)> rememberPreview;
    };

    explicit ClipboardPreviewCoordinator(Fetch fetch, History history = {});

    // Fails only with the fetch's error.
    QCoro::Task<VideoPreview> resolve(QString url) override;

    // A title, a thumbnail and metadata fetched: worth keeping.
    static bool hasRichMetadata(const VideoPreview& preview);

private:
    static QCoro::Task<VideoPreview> fetchAndRecord(Fetch fetch, History history, QString url);

    Fetch m_fetch;
    History m_history;
    LruCache<QString, VideoPreview, 32> m_cache;
    QHash<QString, std::shared_ptr<AsyncValue<VideoPreview>>> m_inFlight;
};

} // namespace korvel
