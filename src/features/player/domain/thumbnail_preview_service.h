#pragma once

#include "core/utils/async/lifetime.h"
#include "core/utils/format/lru_cache.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace korvel {

class PreviewFrameExtractor;

// The seek bar's preview frames, one per whole second, the last 60 kept.
class ThumbnailPreviewService final {
public:
    explicit ThumbnailPreviewService(std::shared_ptr<PreviewFrameExtractor> frames) : m_frames(std::move(frames)) {}

    QCoro::Task<std::optional<QByteArray>> getFrameAt(QString path, qint64 positionMs);
    // Audio files have no frames to preview.
    static bool isAudioOnlyByExtension(const QString& path);
    void dispose();

private:
    std::shared_ptr<PreviewFrameExtractor> m_frames;
    // Ends at dispose or with the service; a frame that comes later is dropped.
    LifetimeScope m_disposal;
    LruCache<QString, QByteArray, 60> m_cache;
};

} // namespace korvel
