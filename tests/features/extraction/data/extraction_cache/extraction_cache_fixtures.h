#pragma once

#include "features/extraction/data/extraction_cache/extraction_cache.h"

#include <optional>

namespace korvel::test {

// The cache's file in memory, read as often as asked; its writes can be refused.
class MemoryExtractionCacheStore final : public ExtractionCacheStore {
public:
    QCoro::Task<std::optional<QString>> read() override {
        // A copy: GCC 12 moves a member named in co_return out of the object.
        const std::optional<QString> stored = text;
        co_return stored;
    }
    QCoro::Task<bool> write(QString value) override {
        if (refuse)
            co_return false;
        text = value;
        ++writes;
        co_return true;
    }
    std::optional<QString> text;
    bool refuse = false;
    int writes = 0;
};

// A result worth keeping: one quality to download.
inline VideoInfo extractedClip(const QString& url) {
    VideoInfo info;
    info.url = url;
    info.title = QStringLiteral("Clip");
    info.platform = QStringLiteral("generic");
    info.downloadMethod = QStringLiteral("ytdlp");
    Quality quality;
    quality.qualityText = QStringLiteral("720p");
    quality.encryptedUrl = QStringLiteral("ytdlp:22");
    info.availableQualities = {quality};
    return info;
}

} // namespace korvel::test
