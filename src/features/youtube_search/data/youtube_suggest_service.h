#pragma once

#include "core/errors/result.h"
#include "features/youtube_search/domain/search_suggestions.h"

#include <QCoroTask>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace korvel {

class TimerSource;

// YouTube search suggestions for a typed text from the public suggest
// endpoint, through the application's shared HTTP client.
class YouTubeSuggestService final : public SearchSuggestions {
public:
    static constexpr std::chrono::seconds kTimeout{3};
    static constexpr qint64 kMaxAnswerBytes = 2 << 20;
    static const QUrl& defaultOrigin();

    // `origin` is the endpoint's scheme and host.
    YouTubeSuggestService(QNetworkAccessManager& client, std::shared_ptr<TimerSource> timers, QUrl origin);

    QCoro::Task<Result<QStringList>> getSuggestions(QString text) const override;

    // The suggestions of a 200 answer's body; throws on a body that is no JSON array.
    static QStringList parseAnswer(const QByteArray& body);

private:
    QNetworkAccessManager& m_client;
    std::shared_ptr<TimerSource> m_timers;
    QUrl m_origin;
};

} // namespace korvel
