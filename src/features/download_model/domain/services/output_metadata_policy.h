/*
 * Declares the title choice for extracted items and the handling of the variants of one TikTok
 * post. A variant is recovered from a download's stored plan, and the two list functions use it to
 * order a post's downloads and to keep those of the same family. Both return new lists and leave
 * their input unchanged.
 */
#pragma once

#include "features/download_model/domain/entities/download_records.h"
#include "features/download_model/domain/entities/tiktok_catalog.h"

#include <QDate>
#include <QList>
#include <optional>

namespace korvel {

// Chooses the title under which an extracted item is shown and saved.
namespace DownloadOutputMetadataPolicy {
QString resolveTitle(MediaType mediaType, const QString& platform, const std::optional<QString>& title = {},
                     const std::optional<QString>& description = {}, const std::optional<QString>& uploader = {},
                     const std::optional<QDate>& uploadDate = {});
bool isGenericTitle(const std::optional<QString>& title);
} // namespace DownloadOutputMetadataPolicy

// Which variant of a TikTok post a download produced.
struct TikTokPostOutput {
    TikTokMediaSelector selector = TikTokMediaSelector::hdVideoNoWatermark;
    // Set by fromReplaySelector for photos only, where it is at least 1; video and audio outputs
    // leave it empty.
    std::optional<int> photoIndex;

    bool operator==(const TikTokPostOutput&) const = default;
    static std::optional<TikTokPostOutput> fromDownload(const DownloadEntity& download);
    static std::optional<TikTokPostOutput> fromReplaySelector(const std::optional<QString>& selector);
    QString stableLabel() const;
    bool isVideo() const;
};

QList<DownloadEntity> orderTikTokPostDownloads(const DownloadRecords& downloads);
QList<DownloadEntity> tikTokPostMediaSiblings(const DownloadRecords& downloads, const DownloadEntity& download);

namespace AdaptiveSegmentService {
QString logMessage(int segments, double bytesPerSecond);
}

} // namespace korvel
