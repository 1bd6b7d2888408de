#include "features/home/wiring/playlist_sheet_library_organization.h"

#include "core/config/brand_config.h"
#include "core/database/app_database.h"
#include "core/database/database_provider.h"
#include "core/database/database_session.h"
#include "core/l10n/translation_lookups.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/ui/main_window_host.h"
#include "core/utils/json.h"
#include "core/utils/required_port.h"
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

// How many of the videos have a finished download in the history.
qint64 finishedDownloadsAmong(DatabaseSession& db, const QStringList& urls)
{
    Json list = Json::array();
    for (const QString& url : urls)
        list.push_back(toStdString(url));
    const auto rows = db.connection().select(
        QStringLiteral("SELECT COUNT(DISTINCT url) FROM downloads WHERE status = 'completed' AND is_vaulted = 0"
                       " AND url IN (SELECT value FROM json_each(?))"),
        {toQString(list.dump())});
    return rows.empty() ? 0 : rows.front().at(0).toInt();
}

class LibraryPlaylistSheetOrganization final : public PlaylistSheetOrganization {
public:
    LibraryPlaylistSheetOrganization(ProviderContainer& container, std::shared_ptr<MainWindowHost> window)
        : m_window(requiredPort(std::move(window), "LibraryPlaylistSheetOrganization", "MainWindowHost"))
        , m_suggestions(std::make_shared<PlaylistOrganizationSuggestions>(
              container.readShared(sharedPreferencesProvider)))
        , m_database(container.readShared(databaseProvider))
        , m_library(container.readShared(libraryRepositoryProvider))
        , m_playlists(container.readShared(userPlaylistsProvider))
    {
    }

    bool suggests() const override { return m_suggestions->on(); }

    QCoro::Task<std::shared_ptr<LibraryOrganizationScope>> ask(QStringList videoUrls, QString playlistTitle) override
    {
        const std::shared_ptr<PlaylistOrganizationSuggestions> suggestions = m_suggestions;
        QPointer<QObject> view(m_window->window());
        PlaylistOrganizationSources sources;
        sources.library = m_library;
        sources.playlists = m_playlists;
        sources.disableSuggestions = [suggestions] { return suggestions->set(false); };
        sources.tr = l10n::translationLookup();
        auto counting = m_database->run(
            [urls = std::move(videoUrls)](DatabaseSession& db) { return finishedDownloadsAmong(db, urls); });
        const qint64 finished = co_await std::move(counting);
        auto asking = showPlaylistOrganizationDialog(view, std::move(sources), int(finished), std::move(playlistTitle));
        co_return co_await std::move(asking);
    }

private:
    std::shared_ptr<MainWindowHost> m_window;
    std::shared_ptr<PlaylistOrganizationSuggestions> m_suggestions;
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<LibraryRepository> m_library;
    std::shared_ptr<UserPlaylists> m_playlists;
};

} // namespace

std::shared_ptr<PlaylistSheetOrganization> playlistSheetLibraryOrganization(ProviderContainer& container,
                                                                            std::shared_ptr<MainWindowHost> window)
{
    if (!BrandConfig::current().offersLibraryDestinations())
        return nullptr;
    return std::make_shared<LibraryPlaylistSheetOrganization>(container, std::move(window));
}

} // namespace korvel
