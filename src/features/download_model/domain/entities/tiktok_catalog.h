#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

namespace korvel {

enum class TikTokMediaSelector { hdVideoNoWatermark, sdVideoNoWatermark, videoWithWatermark, originalAudio, photo };

// The texts of a post's variant, in one table so they change together. The
// catalog's label (what the resolver found) and the downloads list's stable
// label (what a download produced) are worded apart on purpose: "MP3 audio"
// names the file offered, "Original audio" the post's own sound.
QString tiktokReplaySelector(TikTokMediaSelector selector, std::optional<int> photoIndex);
QString tiktokCatalogLabel(TikTokMediaSelector selector, std::optional<int> photoIndex);
QString tiktokStableLabel(TikTokMediaSelector selector, std::optional<int> photoIndex);

struct TikTokVariantIdentity {
    TikTokMediaSelector selector = TikTokMediaSelector::hdVideoNoWatermark;
    QString sourceField;
    std::optional<int> photoIndex;

    bool operator==(const TikTokVariantIdentity&) const = default;
    QString displayLabel() const;
    QString replaySelector() const;
};

struct TikTokMediaVariant {
    TikTokVariantIdentity identity;
    QString extension;
    std::optional<qint64> filesize;
    std::optional<int> width;
    std::optional<int> height;
    bool operator==(const TikTokMediaVariant&) const = default;
};

// What the TikTok resolver found in one post.
struct TikTokPostCatalog {
    QString postId;
    QString url;
    QString title = QStringLiteral("TikTok post");
    std::optional<QString> description;
    std::optional<QString> author;
    std::optional<QString> thumbnailUrl;
    std::optional<std::chrono::seconds> duration;
    std::optional<QDateTime> publishedAt;
    QList<TikTokMediaVariant> variants;
    bool operator==(const TikTokPostCatalog&) const = default;
};

} // namespace korvel
