#pragma once

#include "features/download_model/domain/entities/video_preview.h"
#include "features/download_submission/domain/url_pattern_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace korvel {

class TimerSource;
struct LightweightPreviewState;

// The outside services a light preview asks, by role.
struct PreviewEndpoints {
    QUrl youtubeOEmbed;
    QUrl tiktokOEmbed;
    QUrl twitterOEmbed;
    QUrl redditOEmbed;
    QUrl vimeoOEmbed;
    QUrl dailymotionOEmbed;
    QUrl soundcloudOEmbed;
    // Origins of the thumbnail images guessed from an id.
    QString youtubeThumbnails;
    QString vimeoThumbnails;

    static PreviewEndpoints defaults();
    // Every endpoint and image origin moved to `origin`, their paths kept: a
    // test or staging stand-in for the outside services.
    static PreviewEndpoints at(const QUrl& origin);
};

// Title, uploader and thumbnail of a media URL in a few seconds from public
// endpoints, never from the extraction engine. Never fails: whatever goes
// wrong, the answer is at least what the address alone tells.
class LightweightPreviewService final {
public:
    static constexpr std::chrono::seconds kTimeout{5};
    static constexpr qint64 kMaxPageBytes = 512 * 1024;
    // The post of a TikTok photo link, from the TikTok catalog.
    using PhotoFetcher = std::function<QCoro::Task<VideoPreview>(QString url)>;

    struct Options {
        PreviewEndpoints endpoints = PreviewEndpoints::defaults();
        // The "User-Agent" of the oEmbed requests.
        QByteArray apiUserAgent;
        PhotoFetcher photoFetcher;
    };

    LightweightPreviewService(std::unique_ptr<QNetworkAccessManager> client, std::shared_ptr<TimerSource> timers,
                              Options options);
    ~LightweightPreviewService();

    QCoro::Task<VideoPreview> fetchPreview(QString url);
    // Closes the HTTP client; later fetches give the address's own preview.
    void dispose();

    // The first og:image address of a page, as written; none when absent.
    static std::optional<QString> parseOgImageFromHtml(const QString& html);

private:
    std::shared_ptr<LightweightPreviewState> m_shared;
};

} // namespace korvel
