/*
 * Finds a new media URL for a failed download and writes it to the queue store. The applies method
 * decides whether a row and its error qualify; refresh then tries the TikTok resolver for TikTok
 * rows, falls back to a general re-extraction, and passes a direct URL to storeUrl, which rereads
 * the row before writing. The coroutines test a Lifetime on m_running after an await before going
 * on, since stop may have ended it meanwhile. A false result covers every kind of failure, with
 * the reason, if any, only in the log.
 */
#include "features/downloads/presentation/link_refresher.h"

#include "core/logging/app_logger.h"
#include "core/utils/required_port.h"
#include "core/utils/url/platform_detector.h"
#include "features/download_model/domain/entities/retry_download_plan.h"
#include "features/download_model/domain/services/resolution_filter_utils.h"

#include <QRegularExpression>
#include <QUrl>

namespace korvel {

namespace {

// Expects the extension without its dot: "MP4" passes, ".mp4" doesn't. Image types aren't listed,
// so the pictures of a photo post are dropped by the caller.
bool isMediaExtension(const QString& extension) {
    static const QStringList media{QStringLiteral("mp4"), QStringLiteral("webm"), QStringLiteral("mkv"),
                                   QStringLiteral("mov"), QStringLiteral("avi"),  QStringLiteral("mp3"),
                                   QStringLiteral("m4a"), QStringLiteral("aac"),  QStringLiteral("opus"),
                                   QStringLiteral("ogg"), QStringLiteral("wav"),  QStringLiteral("flac")};
    return media.contains(extension.toLower());
}

// Text of up to 15 characters is unchanged; a longer one, say 40, becomes its first 15 plus an
// ellipsis.
QString shortened(const QString& text) {
    return text.size() > 15 ? text.left(15) + QStringLiteral("…") : text;
}

// Gives the type's implementation-defined name, not the exception's message. A null pointer, or
// something thrown that isn't a std::exception, gives "unknown".
QString typeNameOf(const std::exception_ptr& error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(typeid(e).name());
    } catch (...) {
    }
    return QStringLiteral("unknown");
}

std::optional<ResolvedMediaItem> pickTikTokItem(const DownloadEntity& row, const QList<ResolvedMediaItem>& items) {
    QList<ResolvedMediaItem> media;
    for (const ResolvedMediaItem& item : items) {
        if (isMediaExtension(item.extension))
            media.append(item);
    }
    for (const ResolvedMediaItem& item : media) {
        if (cdnRefreshLabelMatches(row.qualityLabel, item.label))
            return item;
    }
    // With no label match, a lone media item is still unambiguous. With several, nothing is
    // picked, and refresh goes on to the extractors instead of guessing.
    if (media.size() == 1)
        return media.first();
    return std::nullopt;
}

} // namespace

// The order of the tests matters, as one label can contain several of the words. "HD no watermark"
// must reach the "hd" test before the "no watermark" one. A wanted label that is absent or has
// none of these words matches nothing.
bool cdnRefreshLabelMatches(const std::optional<QString>& wantedLabel, const std::optional<QString>& label) {
    const QString wanted = wantedLabel.value_or(QString()).toLower();
    const QString l = label.value_or(QString()).toLower();
    if (wanted.contains(QLatin1String("with watermark")))
        return l.contains(QLatin1String("with watermark"));
    if (wanted.contains(QLatin1String("hd")))
        return l.startsWith(QLatin1String("hd"));
    if (wanted.contains(QLatin1String("audio")))
        return l.contains(QLatin1String("audio"));
    // Equality, not a substring test: a row that wanted plain "no watermark" must not be given "HD
    // no watermark".
    if (wanted.contains(QLatin1String("no watermark")))
        return l == QLatin1String("no watermark");
    if (wanted.contains(QLatin1String("source")))
        return l.contains(QLatin1String("source"));
    return false;
}

// Accepts only full post addresses, such as a path of /@name/video/12345. Short links fail because
// their path lacks that form. The query string isn't part of the path, so it has no effect.
bool isCanonicalTikTokPostUrl(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("https"))
        return false;
    const QString host = parsed.host().toLower();
    // The leading dot keeps out hosts that merely end in the same letters, such as
    // "nottiktok.com".
    if (host != QLatin1String("tiktok.com") && !host.endsWith(QLatin1String(".tiktok.com")))
        return false;
    static const QRegularExpression post(QStringLiteral("^/@[^/]+/(?:video|photo)/[0-9]{5,32}/?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    return post.match(parsed.path()).hasMatch();
}

// Tries an exact match of the trimmed, lowercase label first, then the tallest video no higher
// than the wanted height. With 1080 wanted and 1440, 720 and 480 on offer, it returns 720; with
// only 1440 on offer, it returns nothing.
std::optional<Quality> matchCdnRefreshQuality(const DownloadEntity& row, const QList<Quality>& qualities) {
    const QString label = row.qualityLabel.value_or(QString()).trimmed().toLower();
    if (label.isEmpty())
        return std::nullopt;
    for (const Quality& quality : qualities) {
        if (quality.qualityText.trimmed().toLower() == label)
            return quality;
    }
    const std::optional<int> height = QualityResolutionParser::parseHeight(label);
    if (!height)
        return std::nullopt;
    std::optional<std::pair<int, Quality>> best;
    for (const Quality& quality : qualities) {
        if (quality.mediaType != MediaType::video)
            continue;
        const std::optional<int> h = QualityResolutionParser::heightForQuality(quality);
        // The strict comparison keeps the first of several qualities with equal height, so the
        // order of the list breaks ties.
        if (h && *h <= *height && (!best || *h > best->first))
            best = std::pair{*h, quality};
    }
    return best ? std::optional<Quality>(best->second) : std::nullopt;
}

LinkRefresher::LinkRefresher(std::shared_ptr<FreshLinkSource> sources, std::shared_ptr<DownloadQueueStore> store,
                             RuntimeLog log)
    : m_sources(requiredPort(std::move(sources), "LinkRefresher", "fresh link source"))
    , m_store(std::move(store))
    , m_log(std::move(log)) {}

// Work already suspended isn't interrupted; it notices at its next Lifetime check and returns
// false.
void LinkRefresher::stop() {
    m_running.end();
}

void LinkRefresher::logLine(LogLevel level, const QString& line) const {
    if (m_log)
        m_log(level, line);
}

// Direct downloads qualify only on a denied access. A yt-dlp row qualifies only if its page is on
// no known platform and its media URL differs from that page, meaning there is a separate link
// that can be renewed. A row without a source page has nothing to extract from.
bool LinkRefresher::applies(const DownloadEntity& row, DownloadErrorCode code) const {
    if (row.sourceUrl.isEmpty())
        return false;
    if (row.downloadMethod == DownloadMethod::direct)
        return code == DownloadErrorCode::accessDenied;
    if (row.downloadMethod != DownloadMethod::ytdlp)
        return false;
    return PlatformDetector::detectPlatform(row.sourceUrl) == VideoPlatform::unknown && row.sourceUrl != row.url &&
           (code == DownloadErrorCode::accessDenied || code == DownloadErrorCode::videoNotFound ||
            code == DownloadErrorCode::extractorOutdated);
}

// The row is taken by value because the coroutine goes on using it after suspending, when a
// caller's reference could be dangling.
QCoro::Task<bool> LinkRefresher::refresh(DownloadEntity row) {
    const Lifetime life(m_running);
    const QString id = QString::number(row.id);
    const std::shared_ptr<FreshLinkSource> sources = m_sources;
    logLine(LogLevel::info, QStringLiteral("🔄 CDN URL expired for #") + id + QStringLiteral(" — re-extracting from ") +
                                row.sourceUrl);
    const bool tiktok = PlatformDetector::detectPlatform(row.sourceUrl) == VideoPlatform::tiktok;
    if (tiktok) {
        // This ends the whole refresh, not just the resolver attempt: such a row never reaches the
        // general extraction below.
        if (!isCanonicalTikTokPostUrl(row.sourceUrl)) {
            logLine(LogLevel::warning, QStringLiteral("CDN refresh #") + id +
                                           QStringLiteral(": TikTok source is not a post URL; skipping extractors"));
            co_return false;
        }
        const Result<QList<ResolvedMediaItem>> resolved = co_await sources->tikTokPostItems(row.sourceUrl);
        if (!life)
            co_return false;
        // Only a matching item with a direct URL finishes here. A resolver failure, no match or an
        // indirect URL all fall through to the extraction.
        if (resolved.isFailure()) {
            logLine(LogLevel::warning, QStringLiteral("CDN refresh #") + id +
                                           QStringLiteral(": TikTok resolver unavailable (") +
                                           typeNameOf(resolved.exceptionOrNull()) +
                                           QStringLiteral("); trying local extractors"));
        } else if (const auto pick = pickTikTokItem(row, *resolved.dataOrNull());
                   pick && PlatformDetector::isDirectUrl(pick->url)) {
            logLine(LogLevel::info, QStringLiteral("CDN URL refreshed for #") + id +
                                        QStringLiteral(" through TikTok resolver"));
            // The same check as the extractor path: a row that changed
            // meanwhile keeps what the user did.
            co_return co_await storeUrl(row, pick->url);
        }
    }

    ExtractionRequest request;
    request.url = row.sourceUrl;
    // The proxy comes from the plan saved with the row; if that plan can't be parsed, the request
    // keeps its default.
    if (const auto plan = RetryDownloadPlan::tryFromJsonString(row.executionPlanJson.value_or(QString())))
        request.proxyUrl = plan->downloadOptions.proxyUrl;
    // The same condition that lets a yt-dlp row through applies. The old media URL and the title
    // go along as hints about which item of the page is wanted.
    if (row.downloadMethod == DownloadMethod::ytdlp &&
        PlatformDetector::detectPlatform(row.sourceUrl) == VideoPlatform::unknown && row.sourceUrl != row.url) {
        request.sourcePageTitle = row.title;
        request.preferredResolvedMediaUrl = row.url;
    }
    const Result<VideoInfo> extracted = co_await sources->reextract(request);
    if (!life)
        co_return false;
    if (extracted.isFailure()) {
        logLine(LogLevel::error, QStringLiteral("CDN refresh #") + id + QStringLiteral(": re-extraction failed: ") +
                                     LogError(extracted.exceptionOrNull()).text());
        co_return false;
    }
    const VideoInfo info = *extracted.dataOrNull();
    std::optional<QString> candidate;
    // A media URL that the extraction resolved itself takes precedence; the row's quality label is
    // consulted only when there is none.
    if (info.resolvedMediaUrl && !info.resolvedMediaUrl->trimmed().isEmpty())
        candidate = info.resolvedMediaUrl->trimmed();
    else if (const auto quality = matchCdnRefreshQuality(row, info.availableQualities))
        candidate = quality->encryptedUrl;
    if (!candidate) {
        logLine(LogLevel::error, QStringLiteral("CDN refresh #") + id + QStringLiteral(": no qualities found"));
        co_return false;
    }
    // Matches item numbers 1 to 999 without leading zeros: "gallerydl:12" captures 12, while
    // "gallerydl:0" and "gallerydl:1000" don't match.
    static const QRegularExpression locator(QStringLiteral("^gallerydl:([1-9][0-9]{0,2})$"));
    const QRegularExpressionMatch item = locator.match(*candidate);
    // Such a candidate names a position, not an address, so the post's items are fetched to swap
    // in the URL with that index. If the fetch fails or no index fits, the candidate stays as it
    // is and faces the direct URL check below.
    if (item.hasMatch() && tiktok) {
        const Result<QList<ResolvedMediaItem>> resolved = co_await sources->tikTokPostItems(row.sourceUrl);
        if (!life)
            co_return false;
        if (resolved.isFailure()) {
            logLine(LogLevel::warning, QStringLiteral("CDN refresh #") + id +
                                           QStringLiteral(": could not materialize TikTok gallery receipt (") +
                                           typeNameOf(resolved.exceptionOrNull()) + QStringLiteral(")"));
        } else {
            const QList<ResolvedMediaItem> items = *resolved.dataOrNull();
            for (const ResolvedMediaItem& entry : items) {
                if (entry.index == item.captured(1).toInt())
                    candidate = entry.url;
            }
        }
    }
    if (!PlatformDetector::isDirectUrl(*candidate)) {
        logLine(LogLevel::warning, QStringLiteral("CDN refresh #") + id +
                                       QStringLiteral(": URL is not a direct HTTPS URL (") + shortened(*candidate) +
                                       QStringLiteral(") — skipping"));
        co_return false;
    }
    logLine(LogLevel::info, QStringLiteral("✅ CDN URL refreshed for #") + id + QStringLiteral(" — updating DB and retrying"));
    co_return co_await storeUrl(row, *candidate);
}

// Writes the URL only if the row is still failed and both its addresses are the ones the refresh
// began with. If the user has restarted the download meanwhile, its status is no longer failed and
// the new link is dropped.
QCoro::Task<bool> LinkRefresher::storeUrl(DownloadEntity row, QString url) {
    const Lifetime life(m_running);
    const QString id = QString::number(row.id);
    const std::shared_ptr<DownloadQueueStore> store = m_store;
    const Result<DownloadEntity> current = co_await store->getDownloadById(row.id);
    if (!life)
        co_return false;
    // The failure test must come first, since the later conditions dereference the data of a
    // successful result.
    if (current.isFailure() || current.dataOrNull()->status != DownloadStatus::failed ||
        current.dataOrNull()->sourceUrl != row.sourceUrl || current.dataOrNull()->url != row.url) {
        logLine(LogLevel::info, QStringLiteral("CDN refresh #") + id +
                                    QStringLiteral(": row changed while resolving; skipping stale update"));
        co_return false;
    }
    const Result<std::monostate> updated = co_await store->updateUrl(row.id, url);
    if (!life)
        co_return false;
    if (updated.isFailure()) {
        logLine(LogLevel::error, QStringLiteral("CDN refresh #") + id + QStringLiteral(": updateUrl failed"));
        co_return false;
    }
    // True means the new URL is stored; nothing here restarts the download.
    co_return true;
}

} // namespace korvel
