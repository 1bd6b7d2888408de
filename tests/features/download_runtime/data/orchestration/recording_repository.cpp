/*
 * Wraps another download repository and passes each call on to it, returning what it answers.
 * Writes of a status, of progress and of a temp folder are first appended to public lists, which a
 * test reads afterwards. The coroutine methods copy the inner pointer into a local before they
 * await, so the forwarded call keeps its target even if this wrapper is destroyed meanwhile. The
 * two watch methods are plain functions that return the inner handle. The lists have no lock here,
 * so writing and reading them belongs on one thread.
 */
#include "recording_repository.h"

namespace korvel::test {

// Neither pointer is checked. The inner repository must be non-null for any call, while the clock
// is first used when progress is written.
RecordingRepository::RecordingRepository(std::shared_ptr<DownloadRepository> inner,
                                         std::shared_ptr<const Clock> clock)
    : m_inner(std::move(inner))
    , m_clock(std::move(clock)) {}

QCoro::Task<Result<DownloadEntity>> RecordingRepository::createDownload(NewDownload download) {
    // The local lives in the coroutine frame, so the inner repository stays alive until the
    // awaited call ends. Using m_inner after a suspension would instead depend on this wrapper
    // still existing. The by-value parameters sit in the same frame, which is why they can be
    // moved onward.
    auto inner = m_inner;
    co_return co_await inner->createDownload(std::move(download));
}

// A completed download goes through here and not through updateDownloadStatus, so it adds no entry
// to statusWrites. A test that expects a list of statuses must leave the completed one out.
QCoro::Task<Result<Unit>> RecordingRepository::completeDownload(qint64 id, qint64 downloadedBytes,
                                                                qint64 totalBytes,
                                                                std::optional<QString> filename) {
    auto inner = m_inner;
    co_return co_await inner->completeDownload(id, downloadedBytes, totalBytes, std::move(filename));
}

// As with completion, a failure written this way leaves statusWrites unchanged; tests read the
// failed status from the stored row.
QCoro::Task<Result<Unit>> RecordingRepository::failDownload(qint64 id, QString errorMessage,
                                                            std::optional<DownloadErrorCode> errorCode,
                                                            std::optional<QString> classificationMessage) {
    auto inner = m_inner;
    co_return co_await inner->failDownload(id, std::move(errorMessage), std::move(errorCode),
                                           std::move(classificationMessage));
}

QCoro::Task<Result<Unit>> RecordingRepository::updateDownloadStatus(qint64 id, DownloadStatus status,
                                                                    std::optional<QString> errorMessage) {
    // Noted before forwarding, so the list shows each attempted write in call order, even one the
    // inner repository then rejects. The error message is not kept, and repeated equal statuses
    // each get their own entry.
    statusWrites.append({id, status});
    auto inner = m_inner;
    co_return co_await inner->updateDownloadStatus(id, status, std::move(errorMessage));
}

QCoro::Task<Result<Unit>> RecordingRepository::updateDownloadProgress(qint64 id, qint64 downloadedBytes,
                                                                      qint64 speed, qint64 totalBytes) {
    // The time is taken before the inner call, so it tells when the write arrived and not when it
    // was stored. The cast drops fractions of a millisecond: 1,500,999 microseconds since the
    // clock's epoch become 1500.
    const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(m_clock->now().time_since_epoch());
    // The values fill ProgressWrite by position. All four are qint64, so a swapped pair would
    // still compile and quietly give tests wrong numbers. The speed is forwarded but not recorded.
    progressWrites.append({id, downloadedBytes, totalBytes, at.count()});
    auto inner = m_inner;
    co_return co_await inner->updateDownloadProgress(id, downloadedBytes, speed, totalBytes);
}

QCoro::Task<Result<Unit>> RecordingRepository::updateDownloadMetadata(qint64 id, std::optional<QString> title,
                                                                      std::optional<QString> thumbnail,
                                                                      std::optional<QString> uploader,
                                                                      std::optional<QString> qualityLabel) {
    auto inner = m_inner;
    co_return co_await inner->updateDownloadMetadata(id, std::move(title), std::move(thumbnail),
                                                     std::move(uploader), std::move(qualityLabel));
}

QCoro::Task<Result<Unit>> RecordingRepository::updateTempDirPath(qint64 id,
                                                                 std::optional<QString> tempDirPath) {
    // The path is copied into the list here and moved away only in the forwarding call; the other
    // way round, the list would receive a moved-from string. An empty optional is recorded too, so
    // clearing the path also counts as a write.
    tempDirWrites.append({id, tempDirPath});
    auto inner = m_inner;
    co_return co_await inner->updateTempDirPath(id, std::move(tempDirPath));
}

QCoro::Task<Result<Unit>> RecordingRepository::updateLocation(qint64 id, QString filename, QString savePath) {
    auto inner = m_inner;
    co_return co_await inner->updateLocation(id, std::move(filename), std::move(savePath));
}

QCoro::Task<Result<Unit>> RecordingRepository::updateScheduledAt(qint64 id,
                                                                 std::optional<QDateTime> scheduledAt) {
    auto inner = m_inner;
    co_return co_await inner->updateScheduledAt(id, std::move(scheduledAt));
}

QCoro::Task<Result<Unit>> RecordingRepository::updateRecurrenceRuleJson(qint64 id,
                                                                        std::optional<QString> rule) {
    auto inner = m_inner;
    co_return co_await inner->updateRecurrenceRuleJson(id, std::move(rule));
}

QCoro::Task<Result<Unit>> RecordingRepository::updateUrl(qint64 id, QString url) {
    auto inner = m_inner;
    co_return co_await inner->updateUrl(id, std::move(url));
}

QCoro::Task<Result<Unit>> RecordingRepository::updateIsWatched(qint64 id, bool watched) {
    auto inner = m_inner;
    co_return co_await inner->updateIsWatched(id, watched);
}

QCoro::Task<Result<Unit>> RecordingRepository::updatePriority(qint64 id, int priority) {
    auto inner = m_inner;
    co_return co_await inner->updatePriority(id, priority);
}

QCoro::Task<Result<DownloadEntity>> RecordingRepository::getDownloadById(qint64 id) {
    auto inner = m_inner;
    co_return co_await inner->getDownloadById(id);
}

QCoro::Task<Result<QList<DownloadEntity>>> RecordingRepository::getAllDownloads() {
    auto inner = m_inner;
    co_return co_await inner->getAllDownloads();
}

// The nested types keep two answers apart: a failed lookup is a failure of the Result, while a
// lookup that finds nothing can succeed with an empty optional.
QCoro::Task<Result<std::optional<DownloadEntity>>>
RecordingRepository::getDownloadByBrowserIntentId(QString browserIntentId) {
    auto inner = m_inner;
    co_return co_await inner->getDownloadByBrowserIntentId(std::move(browserIntentId));
}

QCoro::Task<Result<QSet<qint64>>> RecordingRepository::getDownloadIdsHeldByPausedExecutions() {
    auto inner = m_inner;
    co_return co_await inner->getDownloadIdsHeldByPausedExecutions();
}

AppDatabase::WatchHandle
RecordingRepository::watchAllDownloads(std::function<void(const DownloadRecords&)> onDownloads,
                                       std::function<void(std::exception_ptr)> onError) {
    // Nothing suspends here, so the member is used directly without a local copy. The handle comes
    // from the inner repository, and the callbacks are called by it without passing through this
    // wrapper, so no notification is recorded.
    return m_inner->watchAllDownloads(std::move(onDownloads), std::move(onError));
}

QCoro::Task<Result<Unit>> RecordingRepository::saveUserNote(qint64 id, QString note) {
    auto inner = m_inner;
    co_return co_await inner->saveUserNote(id, std::move(note));
}

QCoro::Task<Result<bool>> RecordingRepository::isDaemonOwned(qint64 id) {
    auto inner = m_inner;
    co_return co_await inner->isDaemonOwned(id);
}

QCoro::Task<Result<QSet<qint64>>> RecordingRepository::getDaemonOwnedDownloadIds() {
    auto inner = m_inner;
    co_return co_await inner->getDaemonOwnedDownloadIds();
}

QCoro::Task<Result<QList<UserPlaylistSummary>>> RecordingRepository::getUserPlaylists() {
    auto inner = m_inner;
    co_return co_await inner->getUserPlaylists();
}

AppDatabase::WatchHandle RecordingRepository::watchUserPlaylistChanges(std::function<void()> onChange) {
    return m_inner->watchUserPlaylistChanges(std::move(onChange));
}

QCoro::Task<Result<QList<UserPlaylistMembership>>> RecordingRepository::getUserPlaylistMemberships() {
    auto inner = m_inner;
    co_return co_await inner->getUserPlaylistMemberships();
}

QCoro::Task<Result<UserPlaylistAddition>> RecordingRepository::createUserPlaylist(QString title) {
    auto inner = m_inner;
    co_return co_await inner->createUserPlaylist(std::move(title));
}

// Which combination of playlist id and new title is acceptable is not judged here; both optionals
// go on as they came, empty or not.
QCoro::Task<Result<UserPlaylistAddition>>
RecordingRepository::addToUserPlaylist(QList<qint64> downloadIds, std::optional<QString> playlistId,
                                       std::optional<QString> newPlaylistTitle) {
    auto inner = m_inner;
    co_return co_await inner->addToUserPlaylist(std::move(downloadIds), std::move(playlistId),
                                                std::move(newPlaylistTitle));
}

QCoro::Task<Result<Unit>> RecordingRepository::renameUserPlaylist(QString playlistId, QString title) {
    auto inner = m_inner;
    co_return co_await inner->renameUserPlaylist(std::move(playlistId), std::move(title));
}

// The list comes before the playlist id here, while renaming takes the playlist id first; the
// order must match the interface being overridden.
QCoro::Task<Result<Unit>> RecordingRepository::reorderUserPlaylist(QList<qint64> orderedDownloadIds,
                                                                   QString playlistId) {
    auto inner = m_inner;
    co_return co_await inner->reorderUserPlaylist(std::move(orderedDownloadIds), std::move(playlistId));
}

QCoro::Task<Result<Unit>> RecordingRepository::removeFromUserPlaylist(qint64 id, QString playlistId) {
    auto inner = m_inner;
    co_return co_await inner->removeFromUserPlaylist(id, std::move(playlistId));
}

QCoro::Task<Result<Unit>> RecordingRepository::removeMediaItemFromUserPlaylist(QString mediaItemId,
                                                                               QString playlistId) {
    auto inner = m_inner;
    co_return co_await inner->removeMediaItemFromUserPlaylist(std::move(mediaItemId), std::move(playlistId));
}

QCoro::Task<Result<Unit>> RecordingRepository::deleteUserPlaylist(QString playlistId) {
    auto inner = m_inner;
    co_return co_await inner->deleteUserPlaylist(std::move(playlistId));
}

} // namespace korvel::test
