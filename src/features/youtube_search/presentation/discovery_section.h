#pragma once

#include "features/youtube_search/domain/youtube_search_result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

// One of the discovery page's lists as it stands: its last value, whether
// it is (re)loading and whether its last load failed.
struct DiscoveryFeed {
    std::optional<QList<YouTubeSearchResult>> value;
    bool loading = true;
    bool failed = false;
};

// What the discovery page's video section shows.
struct DiscoverySection {
    // "list", "loading", "topics", "error" or "noVideos".
    QString view;
    // A text key, or the chosen category's label as it stands.
    QString title;
    bool titleIsKey = true;
    QList<YouTubeSearchResult> videos;
    // A thin line under the title while a shown list reloads.
    bool refreshing = false;
};

// The section for no category (the mixed feed, else trending) or for the
// chosen one.
DiscoverySection discoverySection(const std::optional<QString>& category, const DiscoveryFeed& mixed,
                                  const DiscoveryFeed& trending, const DiscoveryFeed& chosen);

// The 13 category labels, each the search words of its category, and the
// key of its chip's text.
const QStringList& exploreCategoryLabels();
QString exploreCategoryKey(const QString& label);
// The 8 popular topics, searched in English whatever the language.
const QStringList& exploreTopicQueries();
QString exploreTopicKey(const QString& query);

} // namespace korvel
