#pragma once

#include "features/player/data/opensubtitles_service.h"
#include "features/player/domain/subtitle_search_client.h"

#include <memory>

class QNetworkAccessManager;

namespace korvel {

class CredentialStore;
class PreferenceStore;
class TimerSource;

// The subtitle search on the subtitle service's REST API: the key in the
// credential store, each request made on the shared HTTP client with the
// key it is given.
class OpenSubtitlesClient final : public SubtitleSearchClient {
public:
    OpenSubtitlesClient(std::shared_ptr<PreferenceStore> preferences,
                        std::shared_ptr<CredentialStore> credentials, QNetworkAccessManager& client,
                        std::shared_ptr<TimerSource> timers, OpenSubtitlesEndpoint endpoint);

    QCoro::Task<std::optional<QString>> readApiKey() override;
    QCoro::Task<> saveApiKey(QString key) override;
    QCoro::Task<QList<SubtitleResult>> search(QString apiKey, QString query, QString languages) override;
    QCoro::Task<QString> fetch(QString apiKey, qint64 fileId) override;

private:
    OpenSubtitlesService service(QString apiKey) const;

    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<CredentialStore> m_credentials;
    QNetworkAccessManager& m_client;
    std::shared_ptr<TimerSource> m_timers;
    OpenSubtitlesEndpoint m_endpoint;
};

} // namespace korvel
