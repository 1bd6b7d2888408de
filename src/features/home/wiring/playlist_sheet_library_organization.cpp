/*
 * Supplies the playlist sheet's offer to organize a playlist in the library, for brands that have
 * library destinations. `suggests` reads the preference, and `ask` counts the sheet's finished
 * links in the download database before it shows the dialog and returns the scope that comes back.
 * The dialog also gets a switch over the same preference, so suggestions turned off there are off
 * at the next `suggests`.
 */
#include "features/home/wiring/playlist_sheet_library_organization.h"

#include "core/config/brand_config.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/database_session.h"
#include "core/l10n/translation_lookups.h"
#include "core/providers/current_value.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "core/ui/main_window_host.h"
#include "core/utils/required_port.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/download_runtime/domain/runtime/user_playlists.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/library/domain/library_organization_scope.h"
#include "features/library/presentation/screens/playlist_organization_dialog.h"
#include "features/library/wiring/library_providers.h"
#include "features/playlists/presentation/playlist_sheet_organization.h"
#include "features/settings/presentation/playlist_organization_suggestions.h"

#include <QQuickWindow>

namespace korvel {

namespace {

// The same preference the Settings switch writes.
class PreferenceSuggestionsSwitch final : public OrganizationSuggestionsSwitch {
public:
    explicit PreferenceSuggestionsSwitch(std::shared_ptr<PreferenceStore> preferences)
        : m_suggestions(std::make_shared<PlaylistOrganizationSuggestions>(std::move(preferences)))
    {
    }

    QCoro::Task<> turnOff() override
    {
        // The coroutine keeps its own reference, so the suggestions object survives even if this
        // switch is destroyed while the setting is being written.
        const auto suggestions = m_suggestions;
        auto setting = suggestions->set(false);
        co_await std::move(setting);
    }

private:
    std::shared_ptr<PlaylistOrganizationSuggestions> m_suggestions;
};

// Only the window host is held directly, and the window is asked of it in `ask`, so an instance
// can be made before the window has loaded.
class LibraryPlaylistSheetOrganization final : public PlaylistSheetOrganization {
public:
    LibraryPlaylistSheetOrganization(ProviderContainer& container, std::shared_ptr<MainWindowHost> window)
        : m_window(requiredPort(std::move(window), "LibraryPlaylistSheetOrganization", "MainWindowHost"))
        , m_preferences(container, sharedPreferencesProvider)
        , m_database(container, databaseProvider)
        , m_library(container, libraryRepositoryProvider)
        , m_playlists(container, userPlaylistsProvider)
    {
    }

    // Read anew each time: the Settings switch writes the same preference.
    bool suggests() const override { return PlaylistOrganizationSuggestions(m_preferences()).on(); }

    QCoro::Task<std::shared_ptr<LibraryOrganizationScope>> ask(QStringList videoUrls, QString playlistTitle) override
    {
        // A QPointer, because the window may be destroyed while the count below is awaited; the
        // dialog function then receives null and not a dangling pointer.
        QPointer<QObject> view(m_window->window());
        PlaylistOrganizationSources sources;
        // All members are read before the first await. After it the coroutine uses only its locals
        // and parameters, and a change there should keep to that, since nothing in the task holds
        // this object.
        sources.library = m_library();
        sources.playlists = m_playlists();
        sources.suggestions = std::make_shared<PreferenceSuggestionsSwitch>(m_preferences());
        sources.tr = l10n::translationLookup();
        // The links move into the closure, which owns them for as long as the database keeps it;
        // `videoUrls` must not be used after this.
        auto counting = m_database()->run(
            [urls = std::move(videoUrls)](DatabaseSession& db) { return DownloadSql::countFinishedLinks(db, urls); });
        const qint64 finished = co_await std::move(counting);
        auto asking = showPlaylistOrganizationDialog(view, std::move(sources), int(finished), std::move(playlistTitle));
        co_return co_await std::move(asking);
    }

private:
    std::shared_ptr<MainWindowHost> m_window;
    // Read when asked, as the application holds them then.
    CurrentValue<PreferenceStore> m_preferences;
    CurrentValue<AppDatabase> m_database;
    CurrentValue<LibraryRepository> m_library;
    CurrentValue<UserPlaylists> m_playlists;
};

} // namespace

std::shared_ptr<PlaylistSheetOrganization> playlistSheetLibraryOrganization(ProviderContainer& container,
                                                                            std::shared_ptr<MainWindowHost> window)
{
    // Null means that there is nothing to offer. The brand is checked only here, so an existing
    // object can assume that library destinations are available.
    if (!BrandConfig::current().offersLibraryDestinations())
        return nullptr;
    return std::make_shared<LibraryPlaylistSheetOrganization>(container, std::move(window));
}

} // namespace korvel
