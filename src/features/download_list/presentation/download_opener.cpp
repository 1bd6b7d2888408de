/*
 * Routes requests to open, play, reveal or queue a download to the surfaces and services held in
 * m_deps. Paths that hand a file to a player, a viewer, the desktop or the studio go through
 * ensureFile first, while row clicks only seed the queue and show details. The coroutines take
 * their arguments by value, so these outlive the caller, and hold a Lifetime on m_scope that must
 * be tested after an await before m_deps is used again.
 */
#include "features/download_list/presentation/download_opener.h"

#include "core/utils/required_port.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/files/file_utils.h"
#include "features/download_list/domain/download_list_helpers.h"
#include "features/download_list/presentation/download_files.h"
#include "features/download_list/domain/download_list_text.h"

#include <algorithm>
#include <iterator>

namespace korvel {

DownloadOpener::DownloadOpener(Deps deps)
    : m_deps(std::move(deps)) {
    // Other hooks, such as playerScreens, routeToActiveOverlay and openImageViewer, may be absent;
    // openPlayer then falls through to its next choice.
    requiredPort(m_deps.target, "DownloadOpener", "DownloadCommandTarget");
    requiredPort(m_deps.files, "DownloadOpener", "DownloadFileCheck");
    requiredPort(m_deps.studio, "DownloadOpener", "StudioLauncher");
}

// True means the path is contained and the file was found, so callers may dereference
// containedPath for the same download afterwards. A refused path is only logged, with the id
// appended to the refusal text (id 42 ends it in "#42"); a missing file also has its record
// revalidated and the user told.
QCoro::Task<bool> DownloadOpener::ensureFile(View view, DownloadEntity download, const char* refusal) {
    if (!DownloadFiles::containedPath(download)) {
        appLogger().warning(QString::fromLatin1(refusal) + QString::number(download.id));
        co_return false;
    }
    const Lifetime life(m_scope);
    auto probe = m_deps.files->exists(download);
    const bool present = co_await std::move(probe);
    // The opener may have gone during the probe, so even a file that is present counts as not
    // ready.
    if (!life)
        co_return false;
    if (present)
        co_return true;
    m_deps.target->revalidateFile(download.id, download.savePath, download.filename);
    m_deps.feedback.show(view, AppSnackBar::Error, listText("downloads.fileMissingError"));
    co_return false;
}

// Keeps the given order and starts at the first playable entry: of A, B, C with A unplayable, the
// queue becomes B, C and B opens. Seeding is turned off, as it would replace this queue with one
// chosen around B.
QCoro::Task<> DownloadOpener::playAll(View view, QList<DownloadEntity> downloads) {
    QList<DownloadEntity> queue;
    std::copy_if(downloads.cbegin(), downloads.cend(), std::back_inserter(queue), &PlaybackQueueNotifier::isPlayable);
    // This function is not a coroutine itself, so it returns an already finished task; the
    // existing queue stays untouched.
    if (queue.isEmpty())
        return []() -> QCoro::Task<> { co_return; }();
    setQueue(queue);
    return openPlayer(std::move(view), queue.first(), false, false);
}

// Tries the surfaces in a fixed order, and the first that applies ends the call. Downloads that
// are not completed are ignored without a message.
QCoro::Task<> DownloadOpener::openPlayer(View view, DownloadEntity download, bool preferRightPanelPlayback,
                                         bool seedQueue) {
    if (download.status != DownloadStatus::completed)
        co_return;
    const Lifetime life(m_scope);
    auto check = ensureFile(view, download, "Refused to open download outside its save directory: #");
    const bool ready = co_await std::move(check);
    if (!life || !ready)
        co_return;
    // Seeded only after the file check, so a missing file leaves the current queue alone.
    if (seedQueue)
        seedPlaybackQueue(download);
    const bool media = FileUtils::isVideoFile(download.filename) || FileUtils::isAudioFile(download.filename);
    // The right panel has no player of its own yet, so a play goes to the
    // overlay in front or else the full-window screen.
    if (media && m_deps.playerScreens) {
        // With player screens present, media goes no further, even when the view has gone.
        if (view)
            m_deps.playerScreens->openPlayerScreen(download);
        co_return;
    }
    if (media && m_deps.routeToActiveOverlay) {
        auto routing = m_deps.routeToActiveOverlay(download);
        const PlaybackSurfaceRouteOutcome outcome = co_await std::move(routing);
        if (!life || routeTookPlace(outcome))
            co_return;
    }
    if (!view)
        co_return;
    // The panel is used when the caller prefers it or when it already shows details; otherwise the
    // choice falls through.
    if (media && m_deps.destinationHasRightPanel && m_deps.destinationHasRightPanel() &&
        (preferRightPanelPlayback || (m_deps.rightPanelShowsDetail && m_deps.rightPanelShowsDetail()))) {
        m_deps.showDetail(download, true);
        co_return;
    }
    // Other file types are shown in their folder instead of being opened; openFileLocation checks
    // the file again itself.
    if (!media && !FileUtils::isImageFile(download.filename)) {
        auto reveal = openFileLocation(view, download);
        co_await std::move(reveal);
        co_return;
    }
    if (m_deps.openImageViewer) {
        m_deps.openImageViewer(download, imageCarousel(m_deps.target->state().downloads, download));
        co_return;
    }
    auto opening = m_deps.desktop->open(*DownloadFiles::containedPath(download));
    const DesktopLaunchResult result = co_await std::move(opening);
    if (!life)
        co_return;
    if (!result.ok)
        m_deps.feedback.show(view, AppSnackBar::Error, listText("errors.unexpectedError"));
}

QCoro::Task<> DownloadOpener::openFileLocation(View view, DownloadEntity download) {
    const Lifetime life(m_scope);
    auto check = ensureFile(view, download, "Refused to reveal download outside its save directory: #");
    const bool ready = co_await std::move(check);
    if (!life || !ready)
        co_return;
    auto reveal = m_deps.desktop->reveal(*DownloadFiles::containedPath(download));
    const DesktopLaunchResult result = co_await std::move(reveal);
    if (!life)
        co_return;
    if (result.ok) {
        m_deps.feedback.show(view, AppSnackBar::Info,
                             AppLocalizations::tr(QStringLiteral("downloads.fileOpened"), {},
                                                  {{QStringLiteral("filename"), download.filename}}));
        co_return;
    }
    // An empty error output with exit code 3 logs "Process exited with code 3"; the user sees only
    // the general message.
    const QString message = result.errorOutput.isEmpty() && result.exitCode
                                ? QStringLiteral("Process exited with code ") + QString::number(*result.exitCode)
                                : result.errorOutput;
    appLogger().error(QStringLiteral("Failed to open file location"),
                      LogError(QStringLiteral("file-manager: ") + message));
    m_deps.feedback.show(view, AppSnackBar::Error, listText("downloads.revealFailed"));
}

// Collects the completed gallery images that share this image's url. Fewer than two give an empty
// list, so a lone image has no carousel.
QList<DownloadEntity> DownloadOpener::imageCarousel(const DownloadRecords& downloads,
                                                   const DownloadEntity& image) {
    if (!image.isGalleryDlDownload())
        return {};
    QList<DownloadEntity> carousel;
    std::copy_if(downloads.cbegin(), downloads.cend(), std::back_inserter(carousel), [&image](const DownloadEntity& other) {
        return other.url == image.url && other.isGalleryDlDownload() && other.status == DownloadStatus::completed &&
               FileUtils::isImageFile(other.filename);
    });
    if (carousel.size() < 2)
        return {};
    // Names compare as plain text, so "10.jpg" comes before "2.jpg".
    std::sort(carousel.begin(), carousel.end(),
              [](const DownloadEntity& a, const DownloadEntity& b) { return a.filename < b.filename; });
    return carousel;
}

// The active playlist's seed wins; only when it is empty is one chosen from the current downloads.
// An absent hook counts as no active playlist or an empty library.
void DownloadOpener::seedPlaybackQueue(const DownloadEntity& download) {
    PlaylistQueueSeed seed = PlaylistQueueSeeds::selectPlaylistLibraryQueueSeed(
        m_deps.activePlaylistKey ? m_deps.activePlaylistKey() : std::nullopt, download,
        m_deps.playlistLibrary ? m_deps.playlistLibrary() : QList<PlaylistLibraryEntry>());
    if (seed.isEmpty())
        seed = PlaylistQueueSeeds::selectPlaylistQueueSeed(m_deps.target->state().downloads, download);
    m_deps.queue->setQueue(seed.downloads, seed.startIndex);
}

// Relies on the caller's fileMissing instead of probing the disk. An overlay that takes the
// playback keeps the details from opening; unplayable rows leave the queue alone and go straight
// to them.
QCoro::Task<> DownloadOpener::openRow(View view, DownloadEntity download, bool fileMissing) {
    const Lifetime life(m_scope);
    const bool playable = PlaybackQueueNotifier::isPlayable(download) && !fileMissing;
    if (playable) {
        seedPlaybackQueue(download);
        if (m_deps.routeToActiveOverlay) {
            auto routing = m_deps.routeToActiveOverlay(download);
            const PlaybackSurfaceRouteOutcome outcome = co_await std::move(routing);
            if (!life || routeTookPlace(outcome))
                co_return;
        }
    }
    if (view && m_deps.showDetail)
        m_deps.showDetail(download, DownloadListHelpers::shouldAutoPlayInRightPanel(download, fileMissing));
}

// Unlike openRow, this never offers the download to an overlay and asks for no autoplay, though
// the queue is still seeded.
void DownloadOpener::showRow(const DownloadEntity& download) {
    if (PlaybackQueueNotifier::isPlayable(download))
        seedPlaybackQueue(download);
    if (m_deps.showDetail)
        m_deps.showDetail(download, false);
}

void DownloadOpener::playNext(const View& view, const DownloadEntity& download) {
    m_deps.queue->playNext(download);
    m_deps.feedback.show(view, AppSnackBar::Info, listText("playbackQueue.playNext"));
}

void DownloadOpener::addToQueue(const View& view, const DownloadEntity& download) {
    m_deps.queue->addToQueue(download);
    m_deps.feedback.show(view, AppSnackBar::Info, listText("playbackQueue.addToQueue"));
}

void DownloadOpener::share(const View& view, const DownloadEntity& download) const {
    if (!DownloadFiles::containedPath(download)) {
        appLogger().warning(QStringLiteral("Refused to share download outside its save directory: #") +
                            QString::number(download.id));
        return;
    }
    m_deps.feedback.show(view, AppSnackBar::Error, listText("errors.unexpectedError"));
}

QCoro::Task<> DownloadOpener::launchStudioTool(View view, DownloadEntity download, StudioToolId tool) {
    const Lifetime life(m_scope);
    auto check = ensureFile(view, download, "Refused to open download outside its save directory: #");
    const bool ready = co_await std::move(check);
    // Nothing is reported here on failure, since ensureFile has already logged the refusal or
    // shown the missing file message.
    if (life && ready)
        m_deps.studio->launch(StudioLaunchRequest{*DownloadFiles::containedPath(download), tool});
}

} // namespace korvel
