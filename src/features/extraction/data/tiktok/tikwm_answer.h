#pragma once

#include "features/extraction/data/tiktok/tiktok_resolved_post.h"

#include <QByteArray>
#include <QUrl>

namespace korvel {

// The addresses of the TikTok resolver service, all built from its host.
struct TikwmEndpoint {
    // "https://" + host + "/api/"; relative URLs of its answers resolve against it.
    QUrl api;
    // "https://" + host, no trailing slash.
    QString origin;
    // The origin followed by "/".
    QString rootUrl;

    static TikwmEndpoint forHost(const QString& host);
};

// Reads the resolver's answers. Every failure is a TikwmException; content of
// any shape gives a typed failure, never a crash.
namespace TikwmAnswer {

extern const QByteArray kBrowserUserAgent;
// At most this many photos are taken from one post.
constexpr int kMaxPhotos = 96;

// The post of one answer body (steps after the HTTP status check).
GalleryDlInfo parse(const QByteArray& body, const QString& postUrl, const TikwmEndpoint& endpoint);
TikTokResolvedPost toResolvedPost(const QString& postUrl, const GalleryDlInfo& info);

std::optional<QString> canonicalPostId(const QString& postUrl, const QList<GalleryDlItem>& items);
// An absolute https URL with a host, else none.
std::optional<QString> resolveHttpsUrl(const QString& text, const QUrl& base);
QString imageExtension(const QString& url);

} // namespace TikwmAnswer

} // namespace korvel
