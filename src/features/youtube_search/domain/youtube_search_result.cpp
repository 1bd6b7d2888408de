/*
 * Turns the raw facts of a search result into what is shown: length, view count, upload age and
 * picture address. The formatting methods read the stored fields afresh on each call and change
 * nothing, and missing facts give an empty string or no value. Upload ages come by two routes,
 * from eight digits through ageOfDays() and from English phrases through relativeEnglishAge(), and
 * both end in translated texts. Hashing and the log text list the fields by hand.
 */
#include "features/youtube_search/domain/youtube_search_result.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/format/formatters.h"
#include "core/utils/hash_combine.h"
#include "core/utils/url/host_match.h"
#include "core/utils/url/uri.h"

#include <QRegularExpression>
#include <QStringList>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

QString oneDecimal(double value) {
    return QString::number(value, 'f', 1);
}

// Thousands and more are shown with a decimal, which every language's
// "other" form takes; a plain count takes the form of its number.
QString views(const QString& key, const QString& count) {
    return AppLocalizations::tr(u"configDialog."_s + key, {}, {{u"count"_s, count}});
}

QString plainViews(qint64 count) {
    return AppLocalizations::cldrPlural(u"configDialog.viewsCount"_s, count, {{u"count"_s, QString::number(count)}});
}

// The unit is part of the text key: Days gives youtubeSearch.uploadedDaysAgo, and the count then
// selects the plural form.
QString ago(const QString& unit, qint64 count) {
    return AppLocalizations::cldrPlural(u"youtubeSearch.uploaded"_s + unit + u"Ago"_s, count,
                                        {{u"count"_s, QString::number(count)}});
}

QString relativeKey(const QString& key, std::optional<qint64> count = {}) {
    if (!count)
        return AppLocalizations::tr(u"formatters."_s + key);
    return AppLocalizations::cldrPlural(u"formatters."_s + key, *count, {{u"count"_s, QString::number(*count)}});
}

QString uploadToday() {
    return AppLocalizations::tr(u"youtubeSearch.uploadToday"_s);
}

// Expects zero or more days. Division rounds down, so 13 days is 1 week, 29 days is 4 weeks and
// 364 days is 12 months.
QString ageOfDays(qint64 days) {
    if (days == 0)
        return uploadToday();
    if (days < 7)
        return ago(u"Days"_s, days);
    if (days < 30)
        return ago(u"Weeks"_s, days / 7);
    if (days < 365)
        return ago(u"Months"_s, days / 30);
    return ago(u"Years"_s, days / 365);
}

// The pattern is not tied to the start, so "Streamed 3 weeks ago" also gives 3 weeks. The number
// keeps its own unit: "10 days ago" stays 10 days, whereas ageOfDays(10) gives 1 week.
std::optional<QString> relativeEnglishAge(const QString& text) {
    static const QRegularExpression englishAge(
        u"(\\d+)\\s*(second|minute|hour|day|week|month|year)s?\\s+ago\\b"_s,
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = englishAge.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool fits = false;
    const qint64 n = match.captured(1).toLongLong(&fits);
    // A number too large for qint64 gives none, and formattedUploadDate() then shows the text as
    // it came.
    if (!fits)
        return std::nullopt;
    const QString unit = match.captured(2).toLower();
    if (unit == u"second"_s)
        return relativeKey(u"relativeTimeJustNow"_s);
    if (unit == u"minute"_s)
        return relativeKey(u"relativeTimeMinutesAgo"_s, n);
    if (unit == u"hour"_s)
        return relativeKey(u"relativeTimeHoursAgo"_s, n);
    if (unit == u"day"_s)
        return ago(u"Days"_s, n);
    if (unit == u"week"_s)
        return ago(u"Weeks"_s, n);
    if (unit == u"month"_s)
        return ago(u"Months"_s, n);
    // Year is the only unit of the pattern left at this point.
    return ago(u"Years"_s, n);
}

bool onYouTubeImageHosts(const QString& url) {
    const std::optional<Uri> uri = Uri::tryParse(url);
    return uri && hostMatchesAnyDomain(uri->host(),
                                       {QLatin1StringView("ytimg.com"), QLatin1StringView("youtube.com")});
}

std::optional<QString> stillImage(const YouTubeSearchResult& result, const QString& file) {
    if (!result.thumbnail || result.thumbnail->isEmpty())
        return std::nullopt;
    // A still can be addressed by video id only for a video with a known id whose picture is
    // already on YouTube's hosts; anything else keeps the picture it came with.
    if (result.isChannel() || result.id.isEmpty() || !onYouTubeImageHosts(*result.thumbnail))
        return result.thumbnail;
    return u"https://i.ytimg.com/vi/"_s + result.id + u"/"_s + file;
}

// An absent value prints as null, which keeps it apart from an empty string in the log.
template <class T> QString fieldText(const std::optional<T>& value) {
    if (!value)
        return u"null"_s;
    if constexpr (std::is_same_v<T, QString>)
        return *value;
    else if constexpr (std::is_same_v<T, QDateTime>)
        return value->toString(Qt::ISODate);
    else
        return QString::number(*value);
}

} // namespace

bool YouTubeSearchResult::isChannel() const {
    if (durationSeconds && *durationSeconds > 0)
        return false;
    // Reached when the length is missing or not positive, so the form of the address decides.
    return url.contains(u"/channel/"_s) || url.contains(u"/@"_s) || url.contains(u"/user/"_s) ||
           url.contains(u"/c/"_s);
}

// Hours appear only when there are some: 65 seconds gives 01:05 and 3725 gives 1:02:05. An unknown
// length gives an empty string, while a length of zero gives 00:00.
QString YouTubeSearchResult::formattedDuration() const {
    if (!durationSeconds)
        return {};
    const qint64 total = *durationSeconds;
    const qint64 hours = total / 3600;
    const QString minutes = QString::number((total / 60) % 60).rightJustified(2, u'0');
    const QString seconds = QString::number(total % 60).rightJustified(2, u'0');
    if (hours == 0)
        return minutes + u':' + seconds;
    return QString::number(hours) + u':' + minutes + u':' + seconds;
}

QString YouTubeSearchResult::formattedViewCount() const {
    if (!viewCount)
        return {};
    const qint64 count = *viewCount;
    // Tested from the largest unit down, so each count takes the first that fits: 1,234,567
    // becomes 1.2 in millions, and 999 stays a plain count.
    if (count > 999'999'999)
        return views(u"viewsBillions"_s, oneDecimal(double(count) / 1e9));
    if (count > 999'999)
        return views(u"viewsMillions"_s, oneDecimal(double(count) / 1e6));
    if (count < 1000)
        return plainViews(count);
    return views(u"viewsThousands"_s, oneDecimal(double(count) / 1e3));
}

// Tries eight digits first, then an English age, then "today"; text of any other form is returned
// trimmed but otherwise unchanged.
QString YouTubeSearchResult::formattedUploadDate(const Formatters& formatters, const QDateTime& now) const {
    const QString text = uploadDate.value_or(QString()).trimmed();
    if (text.isEmpty())
        return text;
    static const QRegularExpression eightDigits(u"^\\d{8}$"_s);
    if (eightDigits.match(text).hasMatch()) {
        const QDate date(text.left(4).toInt(), text.mid(4, 2).toInt(), text.right(2).toInt());
        // Eight digits that form no real day, such as a thirteenth month, are shown as they are.
        if (!date.isValid())
            return text;
        // Calendar days, so a change of daylight saving time never shifts the label.
        const qint64 days = date.daysTo(now.toLocalTime().date());
        // A day still to come has no age, so it is shown as a date; ageOfDays() would take a
        // negative number for a count of days under a week.
        if (days < 0)
            return formatters.formatDate(date.startOfDay());
        return ageOfDays(days);
    }
    if (const std::optional<QString> age = relativeEnglishAge(text))
        return *age;
    if (text.toLower() == u"today"_s)
        return uploadToday();
    return text;
}

std::optional<QString> YouTubeSearchResult::highQualityThumbnail() const {
    return stillImage(*this, u"mqdefault.jpg"_s);
}

std::optional<QString> YouTubeSearchResult::maxResThumbnail() const {
    return stillImage(*this, u"maxresdefault.jpg"_s);
}

QString YouTubeSearchResult::toString() const {
    const QStringList fields{
        u"id: "_s + id,
        u"title: "_s + title,
        u"channel: "_s + fieldText(channel),
        u"channelId: "_s + fieldText(channelId),
        u"thumbnail: "_s + fieldText(thumbnail),
        u"durationSeconds: "_s + fieldText(durationSeconds),
        u"viewCount: "_s + fieldText(viewCount),
        u"uploadDate: "_s + fieldText(uploadDate),
        u"url: "_s + url,
        u"description: "_s + fieldText(description),
        u"liveStatus: "_s + fieldText(liveStatus),
        u"releaseTimestamp: "_s + fieldText(releaseTimestamp),
        u"availability: "_s + fieldText(availability),
    };
    return u"YouTubeSearchResult("_s + fields.join(u", "_s) + u')';
}

// Mixes the same fields that the defaulted operator== compares, so equal results hash alike. A
// field added to the struct joins the comparison by itself, but must be added by hand here and in
// toString().
size_t qHash(const YouTubeSearchResult& r, size_t seed) {
    hashCombine(seed, u"YouTubeSearchResult"_s);
    hashCombine(seed, r.id);
    hashCombine(seed, r.title);
    hashCombine(seed, r.channel);
    hashCombine(seed, r.channelId);
    hashCombine(seed, r.thumbnail);
    hashCombine(seed, r.durationSeconds);
    hashCombine(seed, r.viewCount);
    hashCombine(seed, r.uploadDate);
    hashCombine(seed, r.url);
    hashCombine(seed, r.description);
    hashCombine(seed, r.liveStatus);
    hashCombine(seed, r.releaseTimestamp);
    hashCombine(seed, r.availability);
    return seed;
}

// Any address that does not start with "//" is returned unchanged, including an empty one.
QString withHttpsScheme(const QString& url) {
    return url.startsWith(u"//"_s) ? u"https:"_s + url : url;
}

} // namespace korvel
