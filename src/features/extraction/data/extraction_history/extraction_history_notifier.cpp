/*
 * Keeps the published extraction history in step with the in-memory cache and answers lookups from
 * memory first, then disk. Changes go to the cache, and refresh() then publishes its history as a
 * new state when the cache reports a change. Most coroutines take a Lifetime before their first
 * suspension and test it after each await, because the notifier may be destroyed while they wait;
 * they also hold their own copy of the cache pointer across the call. The disk cache is opened on
 * first use and kept.
 */
#include "features/extraction/data/extraction_history/extraction_history_notifier.h"

#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "core/utils/url/url_normalizer.h"
#include "features/extraction/data/extraction_cache/extraction_cache.h"
#include "features/extraction/data/extraction_cache/extraction_cache_service.h"
#include "features/extraction/domain/history/extraction_history_entries.h"

namespace korvel {

namespace {

// The platform name wins over the extractor name when both are set, and the comparison ignores
// case but needs the whole name: "YouTube" matches, while "youtube:tab" does not and is left to
// sitePlatform() to recognise.
bool isYouTubeResult(const VideoInfo& info) {
    const QString name = info.platform.value_or(info.extractor.value_or(QString())).toLower();
    return name == QLatin1String("youtube") || info.sitePlatform() == VideoPlatform::youtube;
}

} // namespace

ExtractionHistoryNotifier::ExtractionHistoryNotifier(std::shared_ptr<ExtractionCache> cache,
                                                     std::shared_ptr<YouTubeResultParity> youtubeParity,
                                                     std::shared_ptr<ExtractionDiskCache> diskCache,
                                                     std::shared_ptr<ExtractionHistoryLog> log,
                                                     QObject* parent)
    : ExtractionHistoryList({}, parent)
    , m_cache(requiredPort(std::move(cache), "ExtractionHistoryNotifier", "extraction cache"))
    , m_youtubeParity(
          requiredPort(std::move(youtubeParity), "ExtractionHistoryNotifier", "YouTube parity check"))
    , m_diskCacheSource(requiredPort(std::move(diskCache), "ExtractionHistoryNotifier", "disk cache"))
    , m_log(requiredPort(std::move(log), "ExtractionHistoryNotifier", "history log")) {
    // A QCoro task starts at once, so load() runs up to its first suspension inside this
    // constructor; all the members it uses must be set by now.
    detach(load(), this);
}

QCoro::Task<> ExtractionHistoryNotifier::load() {
    const Lifetime life(this);
    const auto cache = m_cache;
    co_await cache->initialize();
    if (!life)
        co_return;
    m_initialized = true;
    refresh();
}

// Callers that arrive before loading has finished each await initialize() themselves, so it can be
// called several times. Unlike load(), this publishes nothing.
QCoro::Task<> ExtractionHistoryNotifier::ensureInitialized() {
    if (m_initialized)
        co_return;
    const Lifetime life(this);
    const auto cache = m_cache;
    co_await cache->initialize();
    if (life)
        m_initialized = true;
}

void ExtractionHistoryNotifier::refresh() {
    // The revision goes up by one on each publish, say from 4 to 5, which tells two states apart
    // even if their entries are alike.
    setState(ExtractionHistoryState{m_cache->getHistory(), state().revision + 1});
}

// An empty result is not remembered, so the source is asked again on the next call; a real service
// is opened once.
std::shared_ptr<ExtractionCacheService> ExtractionHistoryNotifier::diskCache() {
    if (!m_diskCache)
        m_diskCache = m_diskCacheSource->open();
    return m_diskCache;
}

QCoro::Task<> ExtractionHistoryNotifier::addExtraction(QString url, VideoInfo info) {
    const Lifetime life(this);
    co_await ensureInitialized();
    if (!life)
        co_return;
    // A URL that came from the clipboard stays a clipboard entry, so it stays
    // pending until it is downloaded.
    if (info.downloadMethod != clipboardDownloadMethod) {
        // Looks in the published state rather than in the cache, and must run before set() below
        // replaces the entry that carries the clipboard mark.
        for (const CacheEntry& entry : state().entries) {
            if (entry.videoInfo.downloadMethod == clipboardDownloadMethod &&
                UrlNormalizer::same(entry.videoInfo.url, url)) {
                info.downloadMethod = clipboardDownloadMethod;
                break;
            }
        }
    }
    const auto cache = m_cache;
    const bool stored = co_await cache->set(url, info);
    if (!life)
        co_return;
    if (stored)
        refresh();
    // The disk copy is written whether or not the memory cache reported a change, and carries the
    // download method chosen above. It is detached, so this task can finish before the file is
    // written.
    if (const auto disk = diskCache())
        detach(disk->put(url, info), this);
}

// A result without downloadable media is refused before anything is awaited, and one from another
// site is accepted without a policy check. Only YouTube results depend on the engine's answer.
QCoro::Task<bool> ExtractionHistoryNotifier::isReusable(VideoInfo info) {
    if (!hasDownloadableExtractionMedia(info))
        co_return false;
    if (!isYouTubeResult(info))
        co_return true;
    // Copied before the await, since the catch block may run after the notifier is gone.
    const std::shared_ptr<ExtractionHistoryLog> log = m_log;
    try {
        auto check = m_youtubeParity->matchesCurrentPolicy(info);
        co_return co_await std::move(check);
    } catch (...) {
        log->write(LogLevel::debug, QStringLiteral("YouTube cache parity validation failed: ") +
                                        LogError(std::current_exception()).text());
    }
    // A check that threw counts as a mismatch, so the lookup goes on as if this result were not
    // there.
    co_return false;
}

// Gives none when neither level holds a reusable result. An entry in memory that fails the check
// is not removed here; the disk copy gets its own check and replaces it if it passes.
QCoro::Task<std::optional<VideoInfo>> ExtractionHistoryNotifier::getCachedAsync(QString url) {
    const Lifetime life(this);
    co_await ensureInitialized();
    if (!life)
        co_return std::nullopt;
    if (const std::optional<CacheEntry> entry = m_cache->getEntry(url)) {
        const bool reusable = co_await isReusable(entry->videoInfo);
        // Needs no lifetime test: the entry is a local copy and no member is touched.
        if (reusable)
            co_return entry->videoInfo;
        if (!life)
            co_return std::nullopt;
    }
    const auto disk = diskCache();
    if (!disk)
        co_return std::nullopt;
    std::optional<CacheEntry> fromDisk;
    try {
        fromDisk = co_await disk->getEntry(url);
    } catch (...) {
        if (life)
            m_log->write(LogLevel::debug, QStringLiteral("File cache lookup failed: ") +
                                              LogError(std::current_exception()).text());
        co_return std::nullopt;
    }
    if (!life || !fromDisk)
        co_return std::nullopt;
    const bool reusable = co_await isReusable(fromDisk->videoInfo);
    if (!life || !reusable)
        co_return std::nullopt;
    m_log->write(LogLevel::info, QStringLiteral("⚡ [DiskCache] Hit — promoting to memory: ") + url.left(60));
    const auto cache = m_cache;
    const bool stored = co_await cache->set(url, fromDisk->videoInfo);
    if (life && stored)
        refresh();
    // The result is returned even if storing it in memory changed nothing or the notifier has gone
    // meanwhile.
    co_return fromDisk->videoInfo;
}

QCoro::Task<> ExtractionHistoryNotifier::storeForUrl(QString url, Mutation mutation) {
    const Lifetime life(this);
    co_await ensureInitialized();
    url = url.trimmed();
    if (!life || url.isEmpty())
        co_return;
    // The URL is trimmed and the lifetime tested before this, as m_cache is read here; the
    // mutation gets its own shared pointer to the cache.
    auto stored = mutation(m_cache, url);
    const bool changed = co_await std::move(stored);
    if (life && changed)
        refresh();
}

QCoro::Task<> ExtractionHistoryNotifier::rememberClipboardUrl(QString url) {
    return storeForUrl(std::move(url), [](std::shared_ptr<ExtractionCache> cache, QString trimmed) {
        return cache->rememberClipboardUrl(trimmed, clipboardPlaceholder(trimmed));
    });
}

QCoro::Task<> ExtractionHistoryNotifier::rememberClipboardPreview(VideoPreview preview) {
    // The preview is captured by copy because this function returns while storeForUrl() may still
    // be waiting to run the mutation.
    return storeForUrl(preview.rawUrl, [preview](std::shared_ptr<ExtractionCache> cache, QString trimmed) {
        VideoInfo placeholder = clipboardPlaceholder(trimmed);
        placeholder.thumbnail = preview.thumbnailUrl;
        placeholder.uploader = preview.uploader;
        // A missing or blank title leaves the placeholder's own title in place, while thumbnail
        // and uploader are always taken from the preview.
        if (preview.title && !preview.title->trimmed().isEmpty())
            placeholder.title = preview.title->trimmed();
        return cache->rememberClipboardPreview(trimmed, placeholder);
    });
}

QCoro::Task<> ExtractionHistoryNotifier::keepItemAfterDownload(QString url) {
    return storeForUrl(std::move(url), [](std::shared_ptr<ExtractionCache> cache, QString trimmed) {
        return cache->setKeepAfterDownload(trimmed);
    });
}

// Goes straight to the cache without ensureInitialized(). The caller gets the cache's answer even
// when the notifier is gone and nothing is published.
QCoro::Task<bool> ExtractionHistoryNotifier::removeItems(QStringList urls) {
    const Lifetime life(this);
    const auto cache = m_cache;
    const bool removed = co_await cache->removeAll(std::move(urls));
    if (life && removed)
        refresh();
    co_return removed;
}

QCoro::Task<bool> ExtractionHistoryNotifier::removeItem(QString url) {
    QStringList urls;
    urls << url;
    co_return co_await removeItems(std::move(urls));
}

} // namespace korvel
