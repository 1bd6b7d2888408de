#pragma once

#include "core/platform/clock.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"

#include <QHash>
#include <memory>
#include <optional>

namespace korvel {

// Which media of a TikTok post a gallery download asks for.
struct TikTokItemSelector {
    // "video", "video_hd", "video_sd", "video_watermark", "audio" or "photo".
    QString kind;
    std::optional<int> photoIndex;
    // None for any range that is no TikTok selection.
    static std::optional<TikTokItemSelector> parse(const std::optional<QString>& range);
};

// The preferred video among the items: the best score, then the larger file.
std::optional<GalleryDlItem> selectPreferredTikTokVideo(const QList<GalleryDlItem>& items);
// The first item whose variant has the selector (and the photo number, when given).
std::optional<GalleryDlItem> firstTikTokVariant(const QList<GalleryDlItem>& items, TikTokMediaSelector selector,
                                                std::optional<int> photoIndex = std::nullopt);
std::optional<GalleryDlItem> selectTikTokItem(const GalleryDlInfo& info, const TikTokItemSelector& selector);
std::optional<GalleryDlItem> galleryItemAt(const GalleryDlInfo& info, int index);
// The host is TikTok's domain or one of its subdomains (short links included).
bool isTikTokUrl(const QString& url);

// The gallery results seen lately, so a download can fetch an item's media
// URL without resolving the page again. An entry serves for 15 minutes and is
// stored under the page URL and under the result's own URL, each with the proxy.
class GalleryResolvedInfos final {
public:
    static constexpr std::chrono::seconds kLifetime{900};
    static constexpr int kMaxBatchItems = 96;
    // Keys kept at most; the oldest entries go first, with all their aliases.
    static constexpr qsizetype kMaxKeys = 512;

    explicit GalleryResolvedInfos(std::shared_ptr<Clock> clock);

    static QString keyFor(const QString& url, const std::optional<QString>& proxyUrl);
    void remember(const QString& url, const GalleryDlInfo& info, const std::optional<QString>& proxyUrl);
    std::optional<GalleryDlItem> item(const QString& url, int index, const std::optional<QString>& proxyUrl);
    std::optional<GalleryDlItem> tiktokItem(const QString& url, const TikTokItemSelector& selector,
                                            const std::optional<QString>& proxyUrl);
    // The fresh list of a browser collection: 1 to 96 items, else none.
    std::optional<QList<GalleryDlItem>> items(const QString& url, const std::optional<QString>& proxyUrl);
    // Drops the entry under this key only.
    void forget(const QString& url, const std::optional<QString>& proxyUrl);
    qsizetype keyCount() const { return m_entries.size(); }

private:
    struct Entry {
        GalleryDlInfo info;
        Instant resolvedAt;
    };
    // The fresh entry, or none; a stale one goes with all its aliases.
    std::shared_ptr<const Entry> fresh(const QString& url, const std::optional<QString>& proxyUrl);
    // Drops stale entries, then the oldest ones beyond the bound.
    void prune();

    std::shared_ptr<Clock> m_clock;
    QHash<QString, std::shared_ptr<const Entry>> m_entries;
};

} // namespace korvel
