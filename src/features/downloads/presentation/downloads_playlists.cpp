// Playlist session counters and extraction failure records of the
// downloads notifier, for the home screen's batch and single-URL flows.
#include "features/downloads/presentation/downloads_notifier.h"

#include "core/utils/url/platform_detector.h"
#include "core/utils/url/url_normalizer.h"
#include "features/ytdlp/domain/download_error_classifier.h"

#include <QPointer>
#include <QUrl>

namespace korvel {

namespace {

// The host, or "unsupported-link", with anything but letters, digits, ".",
// "_" and "-" replaced, so it is always a safe file name.
QString failureBaseName(const QString& url) {
    QString base = QUrl(url.trimmed(), QUrl::TolerantMode).host().trimmed();
    if (base.isEmpty())
        base = QStringLiteral("unsupported-link");
    for (QChar& c : base) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-')))
            c = QLatin1Char('_');
    }
    return base;
}

// Builds a preview address from the video id alone, without any request; links without a YouTube
// id give nullopt.
std::optional<QString> fallbackThumbnail(const QString& url) {
    const std::optional<QString> video = PlatformDetector::extractYouTubeVideoId(url);
    if (!video)
        return std::nullopt;
    return QStringLiteral("https://i.ytimg.com/vi/") + *video + QStringLiteral("/hqdefault.jpg");
}

// Recognises rows written by recordExtractionFailure: failed, with a file name ending in ".url" in
// any letter case. The source address is compared first choice, the plain url only when the source
// is blank. An empty normalized address matches nothing, so unparsable links are not lumped
// together.
bool isExtractionFailureRowOf(const DownloadEntity& row, const QString& normalizedUrl) {
    if (row.status != DownloadStatus::failed || !row.filename.toLower().endsWith(QLatin1String(".url")))
        return false;
    const QString browserUrl = (row.sourceUrl.trimmed().isEmpty() ? row.url : row.sourceUrl).trimmed();
    return !normalizedUrl.isEmpty() && UrlNormalizer::normalize(browserUrl) == normalizedUrl;
}

} // namespace

// Only an active session blocks a new one; an ended or cancelled session is overwritten. The
// tracking event is sent after the session is published, so a refused start leaves no event.
bool DownloadsNotifier::startPlaylistSession(const QString& id, int total, const QString& groupId,
                                             const QString& title) {
    if (state().activePlaylist && state().activePlaylist->isActive)
        return false;
    const PlaylistSession session = PlaylistSession::start(id, title, groupId, total);
    publish({.activePlaylist = session});
    track(QStringLiteral("batch_download_started"), {{QStringLiteral("total"), total}});
    return true;
}

// Works on a copy and publishes it whole, so `change` must not expect its edits to show in state()
// while it runs. Returns false, without calling `change`, when no session is set, the id differs
// or the session is no longer active.
bool DownloadsNotifier::changeActiveSession(const QString& id, const std::function<void(PlaylistSession&)>& change) {
    if (!state().activePlaylist || state().activePlaylist->id != id || !state().activePlaylist->isActive)
        return false;
    PlaylistSession session = *state().activePlaylist;
    change(session);
    publish({.activePlaylist = session});
    return true;
}

bool DownloadsNotifier::updatePlaylistPhase(const QString& id) {
    return changeActiveSession(id, [](PlaylistSession& s) { s.phase = PlaylistSessionPhase::queueing; });
}

bool DownloadsNotifier::incrementPlaylistCompleted(const QString& id) {
    return changeActiveSession(id, [](PlaylistSession& s) { ++s.completed; });
}

bool DownloadsNotifier::incrementPlaylistSkipped(const QString& id) {
    return changeActiveSession(id, [](PlaylistSession& s) { ++s.skipped; });
}

// The count rises on each call, while the id is recorded only when a row exists for the failure.
bool DownloadsNotifier::incrementPlaylistFailed(const QString& id, std::optional<qint64> downloadId) {
    return changeActiveSession(id, [downloadId](PlaylistSession& s) {
        ++s.failed;
        if (downloadId)
            s.failureDownloadIds.insert(*downloadId);
    });
}

// Does not ask for an active session, so ending one that was cancelled still moves its phase to
// finished.
void DownloadsNotifier::endPlaylistSession(const QString& id) {
    if (!state().activePlaylist || state().activePlaylist->id != id)
        return;
    PlaylistSession session = *state().activePlaylist;
    session.phase = PlaylistSessionPhase::finished;
    session.isActive = false;
    publish({.activePlaylist = session});
}

// Unlike endPlaylistSession this leaves the phase where it stood, so a cancelled session can be
// told from a finished one.
void DownloadsNotifier::cancelPlaylistSession(const QString& id) {
    if (!state().activePlaylist || state().activePlaylist->id != id)
        return;
    PlaylistSession session = *state().activePlaylist;
    session.isActive = false;
    publish({.activePlaylist = session});
}

bool DownloadsNotifier::isPlaylistSessionActive(const QString& id) const {
    return state().activePlaylist && state().activePlaylist->id == id && state().activePlaylist->isActive;
}

// Stores a link that could not be extracted as a failed ".url" row and returns that row. An
// existing failure row for the same normalized address is updated instead of adding a second one.
// Gives nullopt when the row could not be created or the notifier went away during a store call.
QCoro::Task<std::optional<DownloadEntity>>
DownloadsNotifier::recordExtractionFailure(QString url, QString errorText, std::optional<QString> title,
                                           std::optional<QString> uploader, std::optional<QString> thumbnailUrl) {
    const Lifetime life(this);
    const QString base = failureBaseName(url);
    const DownloadErrorCode code = DownloadErrorClassifier::classifyMessage(errorText);
    // Replaces whatever stands before the first colon with the classified code: "ERROR: no video"
    // becomes the code followed by ": no video". Text without a colon is kept whole after the
    // code.
    const qsizetype colon = errorText.indexOf(QLatin1Char(':'));
    const QString stored =
        toString(code) + QLatin1Char(':') + (colon >= 0 ? errorText.mid(colon + 1) : errorText);
    title = nonEmpty(title);
    uploader = nonEmpty(uploader);
    thumbnailUrl = nonEmpty(thumbnailUrl);
    if (!thumbnailUrl)
        thumbnailUrl = fallbackThumbnail(url);

    // The first match in list order is the row that gets updated. It is copied, because the list
    // may change while the store calls below are suspended.
    const QString normalized = UrlNormalizer::normalize(url);
    std::optional<DownloadEntity> existing;
    for (const DownloadEntity& row : state().downloads) {
        if (isExtractionFailureRowOf(row, normalized)) {
            existing = row;
            break;
        }
    }
    // The own reference keeps the store alive across the awaits, even if the notifier is destroyed
    // meanwhile.
    const std::shared_ptr<DownloadQueueStore> store = m_deps.store;
    if (!existing) {
        NewDownload fresh;
        fresh.url = url;
        fresh.sourceUrl = url;
        fresh.filename = base + QStringLiteral(".url");
        // The folder is recorded from the current settings; this method itself writes no file.
        fresh.savePath = m_deps.settings->settings().downloadPath;
        fresh.platform = name(PlatformDetector::detectPlatform(url));
        fresh.downloadMethod = DownloadMethod::ytdlp;
        fresh.title = title.value_or(base);
        fresh.thumbnail = thumbnailUrl;
        fresh.uploader = uploader;
        fresh.initialStatus = DownloadStatus::failed;
        fresh.errorMessage = stored;
        const Result<DownloadEntity> created = co_await store->createDownload(fresh);
        // After an await, members such as m_deps may be gone, so `life` is tested before they are
        // used again.
        if (!life)
            co_return std::nullopt;
        if (created.isFailure()) {
            logLine(LogLevel::error, QStringLiteral("Failed to persist extraction error row for ") + url +
                                         QStringLiteral(": ") + LogError(created.exceptionOrNull()).text());
            co_return std::nullopt;
        }
        m_deps.effects->extractionFailed(*created.dataOrNull(), code);
        co_return *created.dataOrNull();
    }
    DownloadEntity row = *existing;
    // Both writes go through the local store pointer and need no member, so one `life` check after
    // the pair is enough.
    co_await store->updateDownloadMetadata(row.id, title, thumbnailUrl, uploader);
    co_await store->updateDownloadStatus(row.id, DownloadStatus::failed, stored);
    if (!life)
        co_return std::nullopt;
    // The returned copy is brought up to date by hand: a new value wins, a missing one leaves what
    // the row had. With no new title, for example, the old title stays.
    row.title = title ? title : row.title;
    row.thumbnail = thumbnailUrl ? thumbnailUrl : row.thumbnail;
    row.uploader = uploader ? uploader : row.uploader;
    row.errorMessage = stored;
    m_deps.effects->extractionFailed(row, code);
    co_return row;
}

// Adds details that became known later to the failure rows of this address. Unlike
// recordExtractionFailure it touches every matching row in the list, creates none and leaves
// status and error text alone.
QCoro::Task<> DownloadsNotifier::enrichFailedExtractionMetadata(QString url, std::optional<QString> title,
                                                                std::optional<QString> uploader,
                                                                std::optional<QString> thumbnailUrl) {
    const Lifetime life(this);
    title = nonEmpty(title);
    uploader = nonEmpty(uploader);
    thumbnailUrl = nonEmpty(thumbnailUrl);
    if (!thumbnailUrl)
        thumbnailUrl = fallbackThumbnail(url);
    // For a YouTube link the fallback thumbnail alone is enough to go on; for others at least one
    // detail must have been passed in.
    if (!title && !uploader && !thumbnailUrl)
        co_return;
    const QString normalized = UrlNormalizer::normalize(url);
    // The ids are collected before the first await, so no iterator into state().downloads is held
    // while the coroutine is suspended.
    QList<qint64> ids;
    for (const DownloadEntity& row : state().downloads) {
        if (isExtractionFailureRowOf(row, normalized))
            ids.append(row.id);
    }
    const std::shared_ptr<DownloadQueueStore> store = m_deps.store;
    for (const qint64 id : ids) {
        const Result<std::monostate> updated = co_await store->updateDownloadMetadata(id, title, thumbnailUrl, uploader);
        if (!life)
            co_return;
        // A failed row is logged and the loop goes on, so one bad write does not keep the others
        // from being enriched.
        if (updated.isFailure())
            logLine(LogLevel::warning, QStringLiteral("Failed to enrich extraction row ") + QString::number(id) +
                                           QStringLiteral(": ") + LogError(updated.exceptionOrNull()).text());
    }
}

} // namespace korvel
