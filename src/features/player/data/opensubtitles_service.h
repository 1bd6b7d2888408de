#pragma once

#include "features/player/domain/subtitle_search_client.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace korvel {

class BrandConfig;
class CredentialStore;
class PreferenceStore;
class TimerSource;

// Where the subtitle service answers and how this build names itself there.
struct OpenSubtitlesEndpoint {
    // Scheme, host and port; the API's paths are added to it.
    QUrl apiHost;
    QString userAgent;
};

// The brand's product word and " v1.0".
QString openSubtitlesUserAgent(const BrandConfig& brand);
// The public service.
const QUrl& openSubtitlesDefaultHost();
// Requests go over HTTPS, or plain HTTP to this machine only.
bool isPermittedSubtitleUrl(const QUrl& url);

// The client of the subtitle service's REST API: searches by text and
// language, asks for a file's download link and downloads the file within a
// size limit. Failures throw: OpenSubtitlesError with the reason,
// OpenSubtitlesTimeout when an answer is late, JSON and type errors as the
// readers throw them. The key goes only to the API host, never to a link.
class OpenSubtitlesService final {
public:
    static constexpr std::chrono::seconds requestTimeout{15};
    static constexpr std::chrono::seconds downloadTimeout{30};
    static constexpr qint64 maxSubtitleBytes = 524288;
    // What an API answer may hold.
    static constexpr qint64 maxApiAnswerBytes = 4 << 20;

    OpenSubtitlesService(QString apiKey, QNetworkAccessManager& client, std::shared_ptr<TimerSource> timers,
                         OpenSubtitlesEndpoint endpoint);

    QCoro::Task<QList<SubtitleResult>> searchSubtitles(QString query, QString languages) const;
    QCoro::Task<QString> getDownloadLink(qint64 fileId) const;
    QCoro::Task<QString> downloadSubtitleContent(QString link) const;

    // The hits of a search answer's body, in its order.
    static QList<SubtitleResult> parseSearchAnswer(const QByteArray& body, const QString& languages);

private:
    QString m_apiKey;
    QNetworkAccessManager& m_client;
    std::shared_ptr<TimerSource> m_timers;
    OpenSubtitlesEndpoint m_endpoint;
};

// The subtitle file's text by the charset its Content-Type names. Without
// one, JSON is UTF-8 and anything else UTF-8 when it is valid (a byte order
// mark dropped), else ISO-8859-1. Bytes invalid in a named charset throw.
QString decodeSubtitleText(const QByteArray& bytes, const QByteArray& contentType);

// The user's stored API key, none when there is none or it is empty; a copy
// still kept as a plain preference moves into the credential store.
QCoro::Task<std::optional<QString>> readOpenSubtitlesApiKey(std::shared_ptr<PreferenceStore> preferences,
                                                            std::shared_ptr<CredentialStore> credentials);

inline const QString openSubtitlesApiKeyName = QStringLiteral("opensubtitles_api_key");

} // namespace korvel
