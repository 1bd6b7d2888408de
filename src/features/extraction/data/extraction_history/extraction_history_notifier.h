#pragma once

#include "features/download_model/domain/entities/video_preview.h"
#include "features/extraction/data/extraction_history/extraction_history_ports.h"
#include "features/extraction/domain/history/extraction_history_list.h"

#include <QCoroTask>
#include <QList>
#include <functional>
#include <memory>
#include <optional>

namespace korvel {

class ExtractionCache;
class ExtractionCacheService;

// Recent extraction results and clipboard URLs, newest first: the first
// place to look before extracting a URL again (memory, then the disk cache).
class ExtractionHistoryNotifier final : public ExtractionHistoryList {
    Q_OBJECT
public:
    // Throws std::invalid_argument naming a missing collaborator.
    ExtractionHistoryNotifier(std::shared_ptr<ExtractionCache> cache,
                              std::shared_ptr<YouTubeResultParity> youtubeParity,
                              std::shared_ptr<ExtractionDiskCache> diskCache,
                              std::shared_ptr<ExtractionHistoryLog> log, QObject* parent = nullptr);

    QCoro::Task<> ensureInitialized() override;
    QCoro::Task<> addExtraction(QString url, VideoInfo info);
    QCoro::Task<std::optional<VideoInfo>> getCachedAsync(QString url);
    QCoro::Task<> rememberClipboardUrl(QString url);
    QCoro::Task<> rememberClipboardPreview(VideoPreview preview);
    QCoro::Task<> keepItemAfterDownload(QString url) override;
    QCoro::Task<bool> removeItems(QStringList urls) override;
    QCoro::Task<bool> removeItem(QString url);
    void refresh();

private:
    using Mutation = std::function<QCoro::Task<bool>(std::shared_ptr<ExtractionCache>, QString url)>;
    // Stores through `mutation` for the trimmed URL (nothing for a blank one)
    // and publishes the history when the store changed.
    QCoro::Task<> storeForUrl(QString url, Mutation mutation);
    QCoro::Task<> load();
    QCoro::Task<bool> isReusable(VideoInfo info);
    std::shared_ptr<ExtractionCacheService> diskCache();

    std::shared_ptr<ExtractionCache> m_cache;
    std::shared_ptr<YouTubeResultParity> m_youtubeParity;
    std::shared_ptr<ExtractionDiskCache> m_diskCacheSource;
    std::shared_ptr<ExtractionCacheService> m_diskCache;
    std::shared_ptr<ExtractionHistoryLog> m_log;
    bool m_initialized = false;
};

} // namespace korvel
