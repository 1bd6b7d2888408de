#pragma once

#include "features/youtube_search/domain/youtube_search_result.h"

#include <QCoroTask>
#include <QList>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace korvel {

class TimerSource;

// YouTube's weekly video chart of a country, read from the charts site's
// browse API, and a guess of the user's country from a public CDN trace.
// Neither ever fails: a fault gives no videos, or no country.
class YouTubeChartsService final {
public:
    static constexpr qsizetype kMaxVideos = 30;
    static constexpr std::chrono::seconds kChartTimeout{12};
    static constexpr std::chrono::seconds kTraceTimeout{6};
    static constexpr qint64 kMaxAnswerBytes = 8 << 20;

    // The scheme and host of each endpoint.
    struct Origins {
        QUrl charts;
        QUrl trace;
    };
    static const Origins& defaultOrigins();

    YouTubeChartsService(QNetworkAccessManager& client, std::shared_ptr<TimerSource> timers, Origins origins);

    QCoro::Task<QList<YouTubeSearchResult>> trendingVideos(QString region) const;
    // A two-letter country code in capitals.
    QCoro::Task<std::optional<QString>> detectRegion() const;

    // The browse request's body for a region code as given.
    static QByteArray chartRequestBody(const QString& region);
    // The chart's videos in a browse answer; throws on an answer that is no
    // JSON object or on a mistyped channel field.
    static QList<YouTubeSearchResult> parseChart(const QByteArray& body);
    static std::optional<QString> parseTrace(const QByteArray& body);

private:
    QNetworkAccessManager& m_client;
    std::shared_ptr<TimerSource> m_timers;
    Origins m_origins;
};

} // namespace korvel
