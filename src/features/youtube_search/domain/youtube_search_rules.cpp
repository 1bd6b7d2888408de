/*
 * Shapes a finished list of YouTube results without asking the network for anything. applyFilters
 * drops and reorders entries, while the channel functions decide which channel, if one is named,
 * goes first. channelSearchUrlForQuery turns typed text into a channel page address or nothing;
 * channelLeadForQuery then takes a channel from the list or has fallbackChannelResult build one.
 * prependChannelLead puts that lead in front and removes its duplicates as judged by
 * sameChannelResult. No state is kept between calls: lists come in by const reference and new ones
 * go out.
 */
#include "features/youtube_search/domain/youtube_search_rules.h"

#include "features/youtube_search/domain/youtube_urls.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace korvel::YouTubeSearchRules {

namespace {

using namespace Qt::Literals::StringLiterals;

constexpr auto kMainDomain = "youtube.com";

bool keepsDuration(const YouTubeSearchResult& result, SearchDuration duration) {
    if (duration == SearchDuration::any)
        return true;
    // Once a length is chosen, a result of unknown length is dropped; under `any` it stays.
    if (!result.durationSeconds)
        return false;
    const qint64 seconds = *result.durationSeconds;
    // Both ends of medium are inclusive: 239 s is short, 240 s and 1200 s are medium, 1201 s is
    // long.
    switch (duration) {
    case SearchDuration::short_:
        return seconds < 240;
    case SearchDuration::medium:
        return seconds >= 240 && seconds <= 1200;
    case SearchDuration::long_:
        return seconds > 1200;
    case SearchDuration::any:
        break;
    }
    return true;
}

// Eight ASCII digits read as year, month and day.
std::optional<QDate> eightDigitDate(const QString& text) {
    if (text.size() != 8)
        return std::nullopt;
    int digits[8];
    for (int i = 0; i < 8; ++i) {
        // Comparing with '0' to '9' refuses the digits of other scripts, so the subtraction below
        // stays within 0 to 9.
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        digits[i] = c - u'0';
    }
    const QDate date(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3],
                     digits[4] * 10 + digits[5], digits[6] * 10 + digits[7]);
    // Eight digits need not be a date: "20240230" passes the loop and is refused here.
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

bool keepsUploadDate(const YouTubeSearchResult& result, SearchUploadDate uploadDate, const QDateTime& now) {
    if (uploadDate == SearchUploadDate::anytime)
        return true;
    const std::optional<QDate> date = eightDigitDate(result.uploadDate.value_or(QString()));
    // A missing or unreadable date keeps the result, the opposite of how an unknown length is
    // treated.
    if (!date)
        return true;
    // Whole days from the upload's midnight to now, truncated toward zero, on
    // the calendar: a change of daylight saving time moves no result.
    const qint64 seconds = date->daysTo(now.date()) * 86'400 + now.time().msecsSinceStartOfDay() / 1000;
    // An upload dated yesterday is one day old even at 00:30: 86400 + 1800 = 88200, and 88200 /
    // 86400 is 1. A date one day ahead seen at 18:00 gives -86400 + 64800 = -21600, which
    // truncates to 0 and counts as today.
    const qint64 days = seconds / 86'400;
    switch (uploadDate) {
    case SearchUploadDate::today:
        return days == 0;
    case SearchUploadDate::thisWeek:
        return days <= 7;
    case SearchUploadDate::thisMonth:
        return days <= 30;
    case SearchUploadDate::thisYear:
        return days <= 365;
    case SearchUploadDate::anytime:
        break;
    }
    return true;
}

// Null when the list holds no video. The pointer refers into `results`, so it must not outlive
// that list or a change to it.
const YouTubeSearchResult* firstVideo(const Results& results) {
    const auto found =
        std::find_if(results.begin(), results.end(), [](const auto& r) { return !r.isChannel(); });
    return found == results.end() ? nullptr : &*found;
}

QString orEmpty(const std::optional<QString>& text) {
    return text.value_or(QString());
}

} // namespace

Results applyFilters(const Results& results, const YouTubeSearchFilters& filters, const QDateTime& now) {
    std::optional<YouTubeSearchResult> lead;
    Results rest = results;
    // Only a channel in first place escapes the filters; one further down is tested like a video
    // and, without a duration, goes as soon as a length is chosen.
    if (!rest.isEmpty() && rest.first().isChannel())
        lead = rest.takeFirst();
    Results kept;
    for (const YouTubeSearchResult& result : rest) {
        if (keepsDuration(result, filters.duration) && keepsUploadDate(result, filters.uploadDate, now))
            kept.append(result);
    }
    if (filters.sortBy == SearchSortBy::uploadDate) {
        // Dates written as year, month, day sort correctly as text. Missing ones compare as empty
        // and end up last, and the stable sort leaves ties in the order they came.
        std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
            return orEmpty(a.uploadDate) > orEmpty(b.uploadDate);
        });
    } else if (filters.sortBy == SearchSortBy::viewCount) {
        std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) {
            return a.viewCount.value_or(0) > b.viewCount.value_or(0);
        });
    }
    // The lead returns after the sort, so neither date nor view count can move it.
    if (lead)
        kept.prepend(*lead);
    return kept;
}

std::optional<QString> channelSearchUrlForQuery(const QString& query) {
    QString text = query.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QString domain = QString::fromLatin1(kMainDomain);
    if (text.startsWith(u'@') && text.size() >= 2)
        text = QString::fromLatin1(kYouTubeOrigin) + u'/' + text;
    else if (text.startsWith(domain + u'/') || text.startsWith(u"www."_s + domain + u'/'))
        text = u"https://"_s + text;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    const QString host = url.host().toLower();
    // The dot in the suffix matters: "m.youtube.com" passes, "notyoutube.com" does not.
    if (host != domain && !host.endsWith(u'.' + domain))
        return std::nullopt;
    const QStringList segments = url.path().split(u'/', Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return std::nullopt;
    const QString first = segments.first();
    // Other pages of the site name no channel: for "/watch?v=..." the first segment is "watch", so
    // the result is none.
    if (!first.startsWith(u'@') && first != u"channel"_s && first != u"user"_s && first != u"c"_s)
        return std::nullopt;
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

std::optional<YouTubeSearchResult> channelLeadForQuery(const QString& query, const Results& results) {
    const std::optional<QString> channelUrl = channelSearchUrlForQuery(query);
    if (!channelUrl)
        return std::nullopt;
    // A channel at any position counts here, while applyFilters looks at the first entry only.
    const auto channel =
        std::find_if(results.begin(), results.end(), [](const auto& r) { return r.isChannel(); });
    if (channel != results.end())
        return *channel;
    return fallbackChannelResult(*channelUrl, results);
}

std::optional<QString> channelTokenFromUrl(const QString& url) {
    // The "/@" is matched outside the group, so ".../@name/videos" gives "name" without the "@",
    // and ".../channel/abc?x=1" gives "abc".
    static const QRegularExpression token(u"(?:/@|/channel/|/user/|/c/)([^/?#]+)"_s);
    const QRegularExpressionMatch match = token.match(url);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

std::optional<QString> titleFromChannelUrl(const QString& url) {
    QString token = channelTokenFromUrl(url).value_or(QString());
    // A handle address has already lost its "@" in the pattern; this covers one that follows
    // another prefix, as in "/c/@name".
    if (token.startsWith(u'@'))
        token.remove(0, 1);
    return token.isEmpty() ? std::nullopt : std::optional<QString>(token);
}

QString firstNonEmpty(std::initializer_list<QString> candidates) {
    for (const QString& candidate : candidates) {
        const QString trimmed = candidate.trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    return QString();
}

// The address comes first as a source, then the first video of the list, on the assumption that it
// belongs to the channel. The address itself is the last resort for the id.
YouTubeSearchResult fallbackChannelResult(const QString& channelUrl, const Results& results) {
    const YouTubeSearchResult* video = firstVideo(results);
    YouTubeSearchResult lead;
    lead.id = firstNonEmpty({orEmpty(channelTokenFromUrl(channelUrl)),
                             video ? orEmpty(video->channelId) : QString(), channelUrl});
    // lead.id is the final candidate for the title, so it has to be filled in before this.
    lead.title = firstNonEmpty(
        {orEmpty(titleFromChannelUrl(channelUrl)), video ? orEmpty(video->channel) : QString(), lead.id});
    lead.channel = lead.title;
    lead.channelId = lead.id;
    lead.url = channelUrl;
    return lead;
}

Results prependChannelLead(const std::optional<YouTubeSearchResult>& lead, const Results& results) {
    if (!lead)
        return results;
    Results out{*lead};
    // Only channel entries can be dropped; videos by the same channel stay.
    for (const YouTubeSearchResult& result : results) {
        if (!(result.isChannel() && sameChannelResult(*lead, result)))
            out.append(result);
    }
    return out;
}

bool sameChannelResult(const YouTubeSearchResult& a, const YouTubeSearchResult& b) {
    const auto key = [](const YouTubeSearchResult& r) {
        return normalizedChannelKey(r.channelId.value_or(r.id));
    };
    // Testing keyA first keeps two entries without an id from matching, since two empty optionals
    // compare equal.
    if (const std::optional<QString> keyA = key(a); keyA && keyA == key(b))
        return true;
    const std::optional<QString> urlA = normalizedChannelKey(a.url);
    return urlA && urlA == normalizedChannelKey(b.url);
}

std::optional<QString> normalizedChannelKey(const QString& text) {
    // Case and one trailing slash are ignored, so ".../@Name/" and ".../@name" give the same key.
    QString key = text.trimmed().toLower();
    if (key.isEmpty())
        return std::nullopt;
    if (key.endsWith(u'/'))
        key.chop(1);
    return key;
}

YouTubeSearchResult channelResultFromMetadata(const ChannelInfo& info, const QString& channelUrl,
                                              const Results& results) {
    const YouTubeSearchResult* video = firstVideo(results);
    // Everything derived from an address below uses this choice, so the id and title agree with
    // the url that is stored.
    const QString url = info.webpageUrl.trimmed().isEmpty() ? channelUrl : info.webpageUrl;
    YouTubeSearchResult lead;
    // What the metadata says wins, then the address, then the first video; blank fields are passed
    // over by firstNonEmpty.
    lead.id = firstNonEmpty({info.id, orEmpty(info.uploaderId), orEmpty(channelTokenFromUrl(url)),
                             video ? orEmpty(video->channelId) : QString(), url});
    lead.title = firstNonEmpty({info.title, orEmpty(info.uploader), orEmpty(titleFromChannelUrl(url)),
                                video ? orEmpty(video->channel) : QString(), lead.id});
    lead.channel = lead.title;
    lead.channelId = lead.id;
    lead.thumbnail = info.thumbnail;
    lead.url = url;
    lead.description = info.description;
    return lead;
}

} // namespace korvel::YouTubeSearchRules
