/*
 * Assembles the library screen host from the container's providers, in two bundles: one for the
 * library itself and one for the playlist workspace. The playlist bundle gets a picker that reads
 * the playlist memberships, works out which downloads already belong to the playlist and then
 * opens the add-downloads dialog. Both bundles are filled completely before they are moved into
 * the host.
 */
#include "app/library_screen_binding.h"

#include "core/config/brand_config.h"
#include "core/database/database_provider.h"
#include "core/platform/desktop/desktop_files.h"
#include "core/l10n/translation_lookups.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/domain/runtime/user_playlists.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/library/domain/playlist_playback.h"
#include "features/library/wiring/queue_playlist_playback.h"
#include "features/option_sheets/presentation/add_downloads_to_playlist_dialog.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "features/download_submission/wiring/home_library_bindings.h"
#include "features/library/data/library_collection_watch.h"
#include "features/library/presentation/screens/library_screen_host.h"
#include "features/library/wiring/library_providers.h"

namespace korvel {

namespace {

// The add-downloads dialog over every download the playlist lacks.
class DialogPlaylistMediaPicker final : public PlaylistMediaPicker {
public:
    DialogPlaylistMediaPicker(std::shared_ptr<UserPlaylists> playlists, std::shared_ptr<DownloadsNotifier> downloads)
        : m_playlists(requiredPort(std::move(playlists), "DialogPlaylistMediaPicker", "UserPlaylists"))
        , m_downloads(requiredPort(std::move(downloads), "DialogPlaylistMediaPicker", "DownloadsNotifier"))
    {
    }

    // Completes with whatever the dialog returns, or with nullopt when the view was destroyed
    // before the dialog could open. The title and id are taken by value because they are used
    // after the first suspension.
    QCoro::Task<std::optional<qint64>> addMedia(QPointer<QObject> view, QString playlistId, QString playlistTitle) override
    {
        // Local copies keep both objects alive in the coroutine frame, so nothing after the
        // co_await reads a member of this picker, which may be gone by then.
        const std::shared_ptr<UserPlaylists> playlists = m_playlists;
        const std::shared_ptr<DownloadsNotifier> downloads = m_downloads;
        auto reading = playlists->getUserPlaylistMemberships();
        const Result<QList<UserPlaylistMembership>> memberships = co_await std::move(reading);
        QSet<qint64> members;
        // Memberships cover all playlists, so they are filtered by id: with (A, 1), (B, 2) and (A,
        // 3), playlist A yields the members 1 and 3. A failed read counts as an empty list, and
        // the dialog then opens with no download marked as a member.
        for (const UserPlaylistMembership& membership : memberships.dataOrNull().value_or(QList<UserPlaylistMembership>{}))
            if (membership.playlistId == playlistId)
                members.insert(membership.downloadId);
        // The view can be destroyed while the memberships are being read; the QPointer is null in
        // that case and there is nothing to show the dialog over.
        if (!view)
            co_return std::nullopt;
        // The download list is taken here, after the wait, so the dialog starts from the state as
        // it is when it opens.
        auto showing = AddDownloadsToPlaylistDialog::show(view, playlists, playlistId, playlistTitle,
                                                          downloads->state().downloads, members);
        co_return co_await std::move(showing);
    }

private:
    std::shared_ptr<UserPlaylists> m_playlists;
    std::shared_ptr<DownloadsNotifier> m_downloads;
};

} // namespace

LibraryScreenHost* createLibraryScreen(ProviderContainer& container, std::shared_ptr<PlayerScreens> players,
                                       QObject* parent)
{
    // Callers must expect null: brands without library destinations get no host, and none of the
    // providers below is read for them.
    if (!BrandConfig::current().offersLibraryDestinations())
        return nullptr;
    LibraryScreenState::Parts parts;
    parts.explorer = container.readShared(libraryExplorerProvider);
    parts.library = homeLibraryServicesFor(container, Lifetime(parent));
    parts.collections = std::make_shared<LibraryCollectionWatch>(container.readShared(databaseProvider));
    parts.files = container.readShared(libraryFileWorkProvider);
    parts.preferences = container.readShared(sharedPreferencesProvider);
    parts.watch = container.readShared(libraryTreeWatchProvider);
    parts.timers = container.readShared(timerSourceProvider);
    // Uses parts.timers, so that field has to be assigned before this line.
    parts.desktop = LinuxDesktopFiles::forSession(parts.timers);
    parts.tr = l10n::translationLookup();
    // The brand id makes the type differ between brands: an id of "demo" gives
    // "application/x-demo-media-ids".
    parts.mediaMimeType = QStringLiteral("application/x-") + BrandConfig::current().id() + QStringLiteral("-media-ids");
    PlaylistWorkspaceState::Parts playlists;
    playlists.store = container.readShared(playlistLibraryStoreProvider);
    playlists.playback = std::make_shared<QueuePlaylistPlayback>(container.readShared(playbackQueueProvider), std::move(players));
    playlists.picker = std::make_shared<DialogPlaylistMediaPicker>(container.readShared(userPlaylistsProvider),
                                                                   container.readShared(downloadsNotifierProvider));
    playlists.timers = container.readShared(timerSourceProvider);
    playlists.clock = container.readShared(clockProvider);
    // Copied from the library bundle, so it must follow the assignment of parts.tr and come before
    // parts is moved into the host.
    playlists.tr = parts.tr;
    playlists.named = l10n::namedTranslationLookup();
    playlists.counted = l10n::byCountTranslationLookup();
    return new LibraryScreenHost(std::move(parts), std::move(playlists), parent);
}

} // namespace korvel
