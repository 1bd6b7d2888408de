/*
 * Answers a preview request from the cache, from a fetch already running, or by starting one.
 * Cache and running fetches share one key, the normalized URL, while the answer carries the URL as
 * this caller typed it. Recording into the history runs beside the fetch, and its failures are
 * logged without reaching the caller.
 */
#include "features/download_submission/data/clipboard_preview_coordinator.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "core/utils/url/url_normalizer.h"

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// Callers whose different spellings normalize to one key share one preview, so each answer gets
// its own caller's spelling back.
VideoPreview forRequestedUrl(VideoPreview preview, const QString& trimmed) {
    if (preview.rawUrl.trimmed() != trimmed)
        preview.rawUrl = trimmed;
    return preview;
}

QCoro::Task<> rememberUrl(ClipboardPreviewCoordinator::History history, QString url) {
    if (!history.rememberUrl)
        co_return;
    try {
        co_await history.rememberUrl(url);
    } catch (const std::exception& failure) {
        appLogger().error(u"[ClipboardPreview] failed to remember URL"_s, LogError(failure));
    }
}

// The preview is recorded after its URL, so the history never holds a
// preview of a URL it does not know.
QCoro::Task<> rememberPreviewAfter(std::shared_ptr<AsyncValue<bool>> urlRecorded,
                                   ClipboardPreviewCoordinator::History history, VideoPreview preview) {
    co_await caught(urlRecorded->future());
    if (!history.rememberPreview)
        co_return;
    try {
        co_await history.rememberPreview(std::move(preview));
    } catch (const std::exception& failure) {
        appLogger().error(u"[ClipboardPreview] failed to remember preview"_s, LogError(failure));
    }
}

// Gives a task without a result a value, so that an AsyncValue<bool> can hold it and others can
// wait for it.
QCoro::Task<bool> recorded(QCoro::Task<> recording) {
    co_await std::move(recording);
    co_return true;
}

} // namespace

ClipboardPreviewCoordinator::ClipboardPreviewCoordinator(Fetch fetch, History history)
    : m_fetch(std::move(fetch))
    , m_history(std::move(history)) {}

bool ClipboardPreviewCoordinator::hasRichMetadata(const VideoPreview& preview) {
    return preview.hasFetchedMetadata && !preview.title.value_or(QString()).trimmed().isEmpty()
        && !preview.thumbnailUrl.value_or(QString()).trimmed().isEmpty();
}

// Static and working on its own copies, so it can finish after the coordinator is gone. The URL's
// recording is started but not awaited here, which keeps a slow history from holding the preview
// up.
QCoro::Task<VideoPreview> ClipboardPreviewCoordinator::fetchAndRecord(Fetch fetch, History history, QString url) {
    auto urlRecorded = std::make_shared<AsyncValue<bool>>(recorded(rememberUrl(history, url)));
    auto fetching = fetch(url);
    VideoPreview preview = co_await std::move(fetching);
    if (hasRichMetadata(preview))
        detach(rememberPreviewAfter(urlRecorded, history, preview), nullptr);
    co_return preview;
}

QCoro::Task<VideoPreview> ClipboardPreviewCoordinator::resolve(QString url) {
    const QString trimmed = url.trimmed();
    const QString normalized = UrlNormalizer::normalize(trimmed);
    const QString key = normalized.isEmpty() ? trimmed : normalized;
    if (auto cached = m_cache.get(key))
        co_return forRequestedUrl(*cached, trimmed);
    // No await stands between this lookup and the insert below, so a second caller for the key
    // finds the flight and joins it.
    std::shared_ptr<AsyncValue<VideoPreview>> flight = m_inFlight.value(key);
    if (!flight) {
        flight = std::make_shared<AsyncValue<VideoPreview>>(fetchAndRecord(m_fetch, m_history, trimmed));
        m_inFlight.insert(key, flight);
    }
    const std::weak_ptr<ClipboardPreviewCoordinator> weak = weak_from_this();
    auto joining = flight->future();
    const Caught<VideoPreview> joined = co_await caught(std::move(joining));
    // The coordinator may have gone during the wait; the answer then comes from the flight alone,
    // with no member touched.
    const auto self = weak.lock();
    if (!self)
        co_return forRequestedUrl(joined.dataOrThrow(), trimmed);
    // Suppose A and B share a failed flight: A removes it, C starts a new one, then B resumes. The
    // comparison keeps B from removing C's flight.
    if (m_inFlight.value(key) == flight)
        m_inFlight.remove(key);
    // A failed fetch throws here, after its flight was removed and before the cache is written, so
    // the next request fetches again.
    VideoPreview preview = joined.dataOrThrow();
    if (hasRichMetadata(preview))
        m_cache.put(key, preview);
    co_return forRequestedUrl(std::move(preview), trimmed);
}

} // namespace korvel
