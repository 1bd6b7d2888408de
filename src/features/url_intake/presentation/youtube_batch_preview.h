#pragma once

#include "features/download_model/domain/entities/video_preview.h"
#include "features/executions/domain/batch_draft.h"

#include <QCoroTask>
#include <functional>
#include <optional>

namespace korvel {

// Fills a YouTube draft entry from its URL without a full probe: the video
// id gives the watch URL and the still, a lightweight preview the title and
// author, and a watch URL inside a playlist becomes that playlist anchored
// at the video, to be listed when the user picks from it.
class YouTubeBatchPreview final {
public:
    using FetchPreview = std::function<QCoro::Task<std::optional<VideoPreview>>(QString url)>;

    explicit YouTubeBatchPreview(FetchPreview fetchPreview);

    // None for anything but a YouTube video: the entry is then probed.
    QCoro::Task<std::optional<BatchDraftEntry>> prepare(BatchDraftEntry entry) const;

    // The 11-character id of a YouTube video URL, or none.
    static std::optional<QString> videoIdForUrl(const QString& url);

private:
    FetchPreview m_fetchPreview;
};

} // namespace korvel
