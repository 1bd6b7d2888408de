#pragma once

#include "features/download_model/domain/entities/download_records.h"

#include "core/platform/desktop/desktop_files.h"
#include "core/utils/async/lifetime.h"
#include "features/download_list/domain/play_queue_seed.h"
#include "features/conversion/presentation/studio_launch.h"
#include "features/download_list/presentation/download_commands.h"
#include "features/download_list/presentation/download_file_check.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "features/playback_state/domain/playback_surface.h"
#include "features/playback_state/domain/player_screens.h"

#include <QObject>
#include <functional>
#include <memory>

namespace korvel {

// Opening finished downloads: in the active overlay player, the full-window
// player screens or the image viewer; revealing them in the file manager;
// the play queue that goes with a played download.
class DownloadOpener final {
public:
    using View = QPointer<QObject>;
    struct Deps {
        std::shared_ptr<DownloadCommandTarget> target;
        DownloadFeedback feedback;
        std::shared_ptr<DesktopFiles> desktop;
        std::shared_ptr<PlaybackQueueNotifier> queue;
        std::shared_ptr<DownloadFileCheck> files;
        // The overlay players; none answers "unavailable".
        std::function<QCoro::Task<PlaybackSurfaceRouteOutcome>(DownloadEntity)> routeToActiveOverlay;
        // Where a play goes when bound.
        std::shared_ptr<PlayerScreens> playerScreens;
        // The full-window image viewer, on a download among its carousel;
        // without it an image opens in the desktop's default app.
        std::function<void(const DownloadEntity&, const QList<DownloadEntity>& carousel)> openImageViewer;
        // The right panel: whether the current destination has one, whether
        // it shows a download, and showing one.
        std::function<bool()> destinationHasRightPanel;
        std::function<bool()> rightPanelShowsDetail;
        std::function<void(const DownloadEntity&, bool autoPlay)> showDetail;
        std::function<std::optional<QString>()> activePlaylistKey;
        std::function<QList<PlaylistLibraryEntry>()> playlistLibrary;
        // Opens the studio on a file; required.
        std::shared_ptr<StudioLauncher> studio;
    };

    // A missing target throws std::invalid_argument naming it.
    explicit DownloadOpener(Deps deps);

    QCoro::Task<> openPlayer(View view, DownloadEntity download, bool preferRightPanelPlayback = false,
                             bool seedQueue = true);
    QCoro::Task<> openFileLocation(View view, DownloadEntity download);
    void seedPlaybackQueue(const DownloadEntity& download);
    // What the viewer pages through for an image gallery-dl downloaded: the
    // finished images of the same address, by file name, when there are at
    // least two; none for anything else.
    static QList<DownloadEntity> imageCarousel(const DownloadRecords& downloads, const DownloadEntity& image);
    // A tap on a row: the overlay player takes playable media, else the
    // right panel shows the download. Only playable media seeds the queue,
    // so a tap on anything else leaves the user's queue alone.
    QCoro::Task<> openRow(View view, DownloadEntity download, bool fileMissing);
    // Enter on a row: the right panel shows the download without playing it.
    void showRow(const DownloadEntity& download);
    // A group's queue, replacing the current one from its first item.
    void setQueue(const QList<DownloadEntity>& queue) { m_deps.queue->setQueue(queue); }
    // Plays a group: its finished video and audio files, in order, become
    // the queue and the first one plays; nothing when there is none.
    QCoro::Task<> playAll(View view, QList<DownloadEntity> downloads);
    void playNext(const View& view, const DownloadEntity& download);
    void addToQueue(const View& view, const DownloadEntity& download);
    // There is no share sheet on Linux: the platform answers that it could not launch.
    void share(const View& view, const DownloadEntity& download) const;
    QCoro::Task<> launchStudioTool(View view, DownloadEntity download, StudioToolId tool);

private:
    QCoro::Task<bool> ensureFile(View view, DownloadEntity download, const char* refusal);

    Deps m_deps;
    LifetimeScope m_scope;
};

} // namespace korvel
