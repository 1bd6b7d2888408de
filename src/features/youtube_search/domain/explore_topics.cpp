/*
 * Supplies the parts of a mixed explore feed: the day's topics, the merging of several result
 * lists into one, and the region for charts. The functions are independent and keep no changing
 * state; systemLocaleRegion yields a value that fits chartRegion's second parameter.
 */
#include "features/youtube_search/domain/explore_topics.h"

#include <QLocale>
#include <QSet>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

QStringList mixedFeedTopics(QDate today) {
    static const QStringList topics{u"Music"_s,  u"Gaming"_s,  u"Football"_s, u"Tech"_s,    u"Cooking"_s,
                                    u"Travel"_s, u"Science"_s, u"Funny"_s,    u"Workout"_s, u"Drawing"_s};
    // Calendar days, not elapsed hours: a daylight-saving change would give
    // two dates the same topics and skip the next set.
    const qint64 day = QDate(2020, 1, 1).daysTo(today);
    QStringList chosen;
    for (qint64 i = 0; i < 4; ++i) {
        // The second modulo step keeps the index in 0 to 9 for dates before 2020, where % gives a
        // negative remainder. Day 1 takes positions 4 to 7, Cooking to Funny; day 2 takes 8, 9, 0
        // and 1. On day -1 the first value is -4, which becomes 6.
        const qint64 position = ((day * 4 + i) % topics.size() + topics.size()) % topics.size();
        chosen << topics.at(position);
    }
    return chosen;
}

QList<YouTubeSearchResult> interleaveFeeds(const QList<QList<YouTubeSearchResult>>& feeds) {
    QList<YouTubeSearchResult> merged;
    QSet<QString> seen;
    qsizetype longest = 0;
    for (const QList<YouTubeSearchResult>& feed : feeds)
        longest = std::max(longest, feed.size());
    for (qsizetype position = 0; position < longest; ++position) {
        for (const QList<YouTubeSearchResult>& feed : feeds) {
            if (position >= feed.size())
                continue;
            const YouTubeSearchResult& entry = feed.at(position);
            // A repeat gives up its turn; its list does not move ahead to fill it. Lists [a, b]
            // and [a, c] merge into a, b, c.
            if (seen.contains(entry.id))
                continue;
            seen.insert(entry.id);
            merged.append(entry);
        }
    }
    return merged;
}

QString chartRegion(const std::optional<QString>& detected, const std::optional<QString>& localeRegion) {
    if (detected && !detected->isEmpty())
        return *detected;
    if (localeRegion && !localeRegion->isEmpty())
        return *localeRegion;
    return u"US"_s;
}

std::optional<QString> systemLocaleRegion() {
    const QLocale::Territory territory = QLocale::system().territory();
    // Returning none here lets a caller's fallback apply instead of a code that stands for no
    // country.
    if (territory == QLocale::AnyTerritory)
        return std::nullopt;
    const QString code = QLocale::territoryToCode(territory);
    return code.isEmpty() ? std::nullopt : std::optional<QString>(code);
}

} // namespace korvel
