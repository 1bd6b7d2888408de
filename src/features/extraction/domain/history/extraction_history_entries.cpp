/*
 * Picks the clipboard entries out of the extraction history and builds the placeholder results
 * behind them. A copied URL becomes a result without qualities, marked with the clipboard download
 * method, and that mark is what the filter selects by.
 */
#include "features/extraction/domain/history/extraction_history_entries.h"

#include "core/utils/url/platform_detector.h"

#include <QUrl>
#include <QUrlQuery>

namespace korvel {

bool hasDownloadableExtractionMedia(const VideoInfo& info) {
    if (!info.availableQualities.isEmpty())
        return true;
    // A missing gallery list counts as an empty one, and a blank locator as nothing to download.
    for (const GalleryItem& item : info.galleryItems.value_or(QList<GalleryItem>())) {
        for (const Resource& resource : item.resources) {
            if (!resource.encryptedUrl.trimmed().isEmpty())
                return true;
        }
    }
    return false;
}

QList<CacheEntry> clipboardExtractionHistoryEntries(const QList<CacheEntry>& entries) {
    QList<CacheEntry> clipboard;
    for (const CacheEntry& entry : entries) {
        if (entry.videoInfo.downloadMethod == clipboardDownloadMethod)
            clipboard.append(entry);
    }
    return clipboard;
}

QString clipboardPlaceholderTitle(const QString& url) {
    const QUrl parsed(url);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return url;
    QString host = parsed.host();
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    const QString video = QUrlQuery(parsed).queryItemValue(QStringLiteral("v"));
    if (!video.isEmpty())
        return host + QStringLiteral("/watch?v=") + video;
    const QStringList segments = parsed.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return host;
    return host + QLatin1Char('/') + segments.mid(0, 2).join(QLatin1Char('/'));
}

VideoInfo clipboardPlaceholder(const QString& url) {
    VideoInfo info;
    info.url = url;
    info.title = clipboardPlaceholderTitle(url);
    const VideoPlatform platform = PlatformDetector::detectPlatform(url);
    // An unrecognised site leaves extractor and platform unset rather than naming them unknown.
    if (platform != VideoPlatform::unknown) {
        info.extractor = name(platform);
        info.platform = name(platform);
    }
    info.downloadMethod = clipboardDownloadMethod;
    info.isLive = false;
    return info;
}

} // namespace korvel
