/*
 * Lets the video player open online subtitle searches. Binding takes the preferences, credentials
 * and timers from the container once and stores them in a factory; opening a sheet then builds a
 * new client and a model that owns its share of it. The service host is chosen from the
 * preferences at each opening, with the public host as the fallback.
 */
#include "features/player/wiring/subtitle_search_wiring.h"

#include "core/config/brand_config.h"
#include "core/logging/app_logger.h"
#include "core/network/backend_providers.h"
#include "core/network/shared_http_client.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "features/player/data/opensubtitles_client.h"
#include "features/player/presentation/subtitle_search_sheet_model.h"

namespace korvel {

namespace {

// Falls back to the public host in three cases: nothing stored, a read that throws, or a value
// that is malformed or not permitted. Just the last one is logged, and the warning leaves out the
// stored value.
QUrl apiHost(const PreferenceStore& preferences)
{
    std::optional<QString> stored;
    try {
        stored = preferences.getString(openSubtitlesHostKey);
    } catch (...) {
    }
    if (!stored)
        return openSubtitlesDefaultHost();
    // Surrounding blanks are forgiven, but strict parsing makes other malformed input invalid
    // instead of letting QUrl repair it into a host the user did not write.
    const QUrl host(stored->trimmed(), QUrl::StrictMode);
    if (host.isValid() && isPermittedSubtitleUrl(host))
        return host;
    appLogger().warning(QStringLiteral("The subtitle service host is neither HTTPS nor local; the public one is used"));
    return openSubtitlesDefaultHost();
}

class OpenSubtitlesSearchSheets final : public SubtitleSearchSheets {
public:
    OpenSubtitlesSearchSheets(std::shared_ptr<PreferenceStore> preferences, std::shared_ptr<CredentialStore> credentials,
                              std::shared_ptr<TimerSource> timers)
        : m_preferences(std::move(preferences))
        , m_credentials(std::move(credentials))
        , m_timers(std::move(timers))
    {
    }
    std::unique_ptr<SubtitleSearchSheetModel> open(QString mediaPath) override
    {
        // Built at the first opening and reused for the life of the process.
        static const QString userAgent = openSubtitlesUserAgent(BrandConfig::current());
        // The host is read again at each opening, so a changed preference takes effect with the
        // next sheet and needs no restart.
        OpenSubtitlesEndpoint endpoint{apiHost(*m_preferences), userAgent};
        // The client belongs to this sheet, while the HTTP client, the stores and the timers
        // beneath it are shared with the sheets opened before and after.
        auto subtitles = std::make_shared<OpenSubtitlesClient>(
            m_preferences, m_credentials, SharedHttpClient::instance(), m_timers, std::move(endpoint));
        SubtitleSearchServices services{m_preferences, std::move(subtitles)};
        return std::make_unique<SubtitleSearchSheetModel>(std::move(mediaPath), std::move(services));
    }

private:
    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<CredentialStore> m_credentials;
    std::shared_ptr<TimerSource> m_timers;
};

} // namespace

void bindSubtitleSearch(DesktopPlayback::Options& options, ProviderContainer& container)
{
    const std::shared_ptr<PreferenceStore> preferences = container.readShared(sharedPreferencesProvider);
    const std::shared_ptr<CredentialStore> credentials = container.readShared(secureCredentialStoreProvider);
    const std::shared_ptr<TimerSource> timers = container.readShared(timerSourceProvider);
    options.videoSubtitles.search = std::make_shared<OpenSubtitlesSearchSheets>(preferences, credentials, timers);
}

} // namespace korvel
