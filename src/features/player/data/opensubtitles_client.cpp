/*
 * Answers the player's subtitle search by building a short-lived OpenSubtitlesService for each
 * search or fetch, with the key the caller passes in. Reading and saving the key go to the stores
 * instead, and no key is kept in this object.
 */
#include "features/player/data/opensubtitles_client.h"

#include "core/services/secret_storage/credential_store.h"

#include <stdexcept>

namespace korvel {

OpenSubtitlesClient::OpenSubtitlesClient(std::shared_ptr<PreferenceStore> preferences,
                                         std::shared_ptr<CredentialStore> credentials,
                                         QNetworkAccessManager& client, std::shared_ptr<TimerSource> timers,
                                         OpenSubtitlesEndpoint endpoint)
    : m_preferences(std::move(preferences))
    , m_credentials(std::move(credentials))
    , m_client(client)
    , m_timers(std::move(timers))
    , m_endpoint(std::move(endpoint))
{
    // Tests the members, not the parameters, which were moved from above and are null by now.
    if (!m_preferences || !m_credentials || !m_timers)
        throw std::invalid_argument("The subtitle search needs its stores and timers");
}

OpenSubtitlesService OpenSubtitlesClient::service(QString apiKey) const
{
    return OpenSubtitlesService(std::move(apiKey), m_client, m_timers, m_endpoint);
}

QCoro::Task<std::optional<QString>> OpenSubtitlesClient::readApiKey()
{
    return readOpenSubtitlesApiKey(m_preferences, m_credentials);
}

QCoro::Task<> OpenSubtitlesClient::saveApiKey(QString key)
{
    return m_credentials->write(openSubtitlesApiKeyName, std::move(key));
}

QCoro::Task<QList<SubtitleResult>> OpenSubtitlesClient::search(QString apiKey, QString query,
                                                                QString languages)
{
    // The request holds the service it was made on, whatever happens to this client.
    const OpenSubtitlesService client = service(std::move(apiKey));
    auto asking = client.searchSubtitles(std::move(query), std::move(languages));
    co_return co_await std::move(asking);
}

QCoro::Task<QString> OpenSubtitlesClient::fetch(QString apiKey, qint64 fileId)
{
    // Stays in the coroutine's frame across both requests: the first trades the file id for a
    // link, the second downloads that link. If the first throws, the second is not made.
    const OpenSubtitlesService client = service(std::move(apiKey));
    auto linking = client.getDownloadLink(fileId);
    const QString link = co_await std::move(linking);
    auto fetching = client.downloadSubtitleContent(link);
    co_return co_await std::move(fetching);
}

} // namespace korvel
