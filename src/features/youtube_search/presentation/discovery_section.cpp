/*
 * Decides what the discovery area shows and supplies its fixed categories and topics.
 * discoverySection works from its arguments alone: with a category it looks only at `chosen`,
 * without one it prefers `mixed` to `trending`. In both cases videos win over loading, and loading
 * wins over an error. The label and query lists feed the two key functions, which look up the
 * matching text key.
 */
#include "features/youtube_search/presentation/discovery_section.h"

#include <QHash>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// A feed with no value yet and one with an empty list count the same.
bool hasVideos(const DiscoveryFeed& feed) {
    return feed.value && !feed.value->isEmpty();
}

} // namespace

DiscoverySection discoverySection(const std::optional<QString>& category, const DiscoveryFeed& mixed,
                                  const DiscoveryFeed& trending, const DiscoveryFeed& chosen) {
    DiscoverySection section;
    if (category) {
        section.title = *category;
        // The title is the label itself here; the part below puts text keys in the title and
        // leaves the flag at its default.
        section.titleIsKey = false;
        // Videos already present stay visible during a refresh and after a failed one, since
        // `failed` is looked at only when there are none.
        if (hasVideos(chosen)) {
            section.view = u"list"_s;
            section.videos = *chosen.value;
            section.refreshing = chosen.loading;
        } else if (chosen.loading) {
            section.view = u"loading"_s;
        } else {
            section.view = chosen.failed ? u"error"_s : u"noVideos"_s;
        }
        return section;
    }
    section.title = u"youtubeSearch.trendingTitle"_s;
    if (hasVideos(mixed)) {
        section.view = u"list"_s;
        section.videos = *mixed.value;
        section.refreshing = mixed.loading;
    } else if (hasVideos(trending)) {
        section.view = u"list"_s;
        section.videos = *trending.value;
        // A mixed feed still loading counts as refreshing too, because its videos would replace
        // this list. In the branch above, trending no longer matters.
        section.refreshing = mixed.loading || trending.loading;
    } else if (mixed.loading || trending.loading) {
        // One feed still loading hides the failure of the other: mixed failed and trending loading
        // gives "loading".
        section.view = u"loading"_s;
    } else if (mixed.failed || trending.failed) {
        section.view = u"error"_s;
    } else {
        // Reached when neither feed has videos, is loading or has failed; the topics then fill the
        // space under their own title.
        section.view = u"topics"_s;
        section.title = u"youtubeSearch.popularSearches"_s;
    }
    return section;
}

// The list is built on the first call and lives until the program ends, so the reference stays
// valid. A label added here needs an entry in exploreCategoryKey.
const QStringList& exploreCategoryLabels() {
    static const QStringList labels{u"Music"_s,    u"K-Pop"_s,   u"Gaming"_s,  u"AI"_s,     u"Tech"_s,
                                    u"Football"_s, u"Cooking"_s, u"Workout"_s, u"Travel"_s, u"Funny"_s,
                                    u"Skincare"_s, u"Drawing"_s, u"Science"_s};
    return labels;
}

QString exploreCategoryKey(const QString& label) {
    static const QHash<QString, QString> keys{
        {u"Music"_s, u"music"_s},     {u"K-Pop"_s, u"kpop"_s},        {u"Gaming"_s, u"gaming"_s},
        {u"AI"_s, u"ai"_s},           {u"Tech"_s, u"tech"_s},         {u"Football"_s, u"football"_s},
        {u"Cooking"_s, u"cooking"_s}, {u"Workout"_s, u"workout"_s},   {u"Travel"_s, u"travel"_s},
        {u"Funny"_s, u"funny"_s},     {u"Skincare"_s, u"skincare"_s}, {u"Drawing"_s, u"drawing"_s},
        {u"Science"_s, u"science"_s}};
    // The lookup is exact, case included: "K-Pop" gives "youtubeExploreCategories.kpop", while an
    // unknown label gives just the prefix.
    return u"youtubeExploreCategories."_s + keys.value(label);
}

// These texts also serve as lookup keys in exploreTopicKey, so a changed wording must be changed
// in both places.
const QStringList& exploreTopicQueries() {
    static const QStringList queries{u"Lo-Fi Hip Hop"_s, u"AI & ChatGPT"_s, u"Workout Music"_s,
                                     u"Nature Sounds"_s, u"Tech Reviews"_s, u"Cooking Shows"_s,
                                     u"Travel Vlogs"_s,  u"Live Concerts"_s};
    return queries;
}

QString exploreTopicKey(const QString& query) {
    static const QHash<QString, QString> keys{
        {u"Lo-Fi Hip Hop"_s, u"lofiHipHop"_s},   {u"AI & ChatGPT"_s, u"aiChatgpt"_s},
        {u"Workout Music"_s, u"workoutMusic"_s}, {u"Nature Sounds"_s, u"natureSounds"_s},
        {u"Tech Reviews"_s, u"techReviews"_s},   {u"Cooking Shows"_s, u"cookingShows"_s},
        {u"Travel Vlogs"_s, u"travelVlogs"_s},   {u"Live Concerts"_s, u"liveConcerts"_s}};
    // "AI & ChatGPT" gives "youtubeExploreTopics.aiChatgpt"; a query outside the table gives the
    // prefix alone.
    return u"youtubeExploreTopics."_s + keys.value(query);
}

} // namespace korvel
