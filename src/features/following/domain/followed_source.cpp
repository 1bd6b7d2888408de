/*
 * Converts the enums of followed sources to and from their stored names, and builds and takes
 * apart stored source ids. One set of name tables serves both directions, so a written name reads
 * back as the same value. The platform is not stored separately but read from the id's prefix,
 * which ties the storage id builders to platformOf and sourceIdOf. Handles for display are derived
 * here too.
 */
#include "features/following/domain/followed_source.h"

#include "core/utils/enum_names.h"
#include "core/utils/url/host_match.h"
#include "core/utils/url/uri.h"

#include <stdexcept>

namespace korvel {

namespace {

using namespace Qt::Literals::StringLiterals;

// Names stand in the declaration order of their enum, and a new enumerator needs its name at the
// same place. Renaming one makes texts stored earlier fall back to the default.
constexpr EnumNameTable<FollowedSourcePlatform, 3> kPlatformNames{{"youtube", "tiktok", "instagram"}};
constexpr EnumNameTable<SubscriptionReadState, 2> kReadStateNames{{"unread", "seen"}};
constexpr EnumNameTable<SubscriptionAdmissionState, 4> kAdmissionNames{{"notRequested", "admitting", "admitted", "failed"}};
constexpr EnumNameTable<SubscriptionWatchMode, 2> kWatchModeNames{{"notifyOnly", "notifyAndAutoDownload"}};
constexpr EnumNameTable<SubscriptionScanSchedule, 7> kScheduleNames{
    {"hourly", "every3Hours", "every6Hours", "every12Hours", "daily", "every3Days", "manual"}};

// Part of the stored ids: with a changed prefix, ids saved earlier would read as YouTube channels.
const QString kTikTokPrefix = u"tiktok:"_s;
const QString kInstagramPrefix = u"instagram:"_s;

constexpr QLatin1StringView kTikTokDomain("tiktok.com");
constexpr QLatin1StringView kInstagramDomains[] = {QLatin1StringView("instagram.com"), QLatin1StringView("instagr.am")};

// Lower-case host of an address, or none if the text does not parse or names no host. Unlike
// channelRootUrl, it adds no missing scheme.
std::optional<QString> followedUrlHost(const QString& text)
{
    const std::optional<Uri> uri = Uri::tryParse(text.trimmed());
    if (!uri || uri->host().isEmpty())
        return std::nullopt;
    return uri->host().toLower();
}

// Trims before adding the prefix, so " 42 " becomes "tiktok:42". A blank id is refused, as the
// bare prefix would be one shared id for different creators.
QString prefixedStorageId(const QString& prefix, const QString& id, const char* message)
{
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty())
        throw std::invalid_argument(message);
    return prefix + trimmed;
}

} // namespace

QString toString(FollowedSourcePlatform platform) { return enumName(kPlatformNames, platform); }
QString toString(SubscriptionReadState state) { return enumName(kReadStateNames, state); }
QString toString(SubscriptionAdmissionState state) { return enumName(kAdmissionNames, state); }
QString toString(SubscriptionWatchMode mode) { return enumName(kWatchModeNames, mode); }
QString toString(SubscriptionScanSchedule schedule) { return enumName(kScheduleNames, schedule); }

SubscriptionReadState readStateFromString(const QString& text)
{
    return enumFromName(kReadStateNames, text).value_or(SubscriptionReadState::unread);
}

SubscriptionAdmissionState admissionStateFromString(const QString& text)
{
    return enumFromName(kAdmissionNames, text).value_or(SubscriptionAdmissionState::notRequested);
}

SubscriptionWatchMode watchModeFromString(const QString& text)
{
    return enumFromName(kWatchModeNames, text).value_or(SubscriptionWatchMode::notifyOnly);
}

// A schedule that was never stored reads as hourly, just like an unknown name.
SubscriptionScanSchedule parseScanSchedule(const std::optional<QString>& text)
{
    return text ? enumFromName(kScheduleNames, *text).value_or(SubscriptionScanSchedule::hourly)
                : SubscriptionScanSchedule::hourly;
}

std::optional<std::chrono::seconds> scheduleInterval(SubscriptionScanSchedule schedule)
{
    using std::chrono::hours;
    switch (schedule) {
    case SubscriptionScanSchedule::hourly:
        return hours(1);
    case SubscriptionScanSchedule::every3Hours:
        return hours(3);
    case SubscriptionScanSchedule::every6Hours:
        return hours(6);
    case SubscriptionScanSchedule::every12Hours:
        return hours(12);
    case SubscriptionScanSchedule::daily:
        return hours(24);
    case SubscriptionScanSchedule::every3Days:
        return hours(72);
    case SubscriptionScanSchedule::manual:
        // Manual leaves the switch for the empty result, which callers must test before adding an
        // interval to a time.
        break;
    }
    return std::nullopt;
}

namespace FollowedSourceIdentity {

// Anything without a known prefix counts as YouTube, so this never reports a malformed id. The
// prefix comparison is case-sensitive.
FollowedSourcePlatform platformOf(const QString& storedId)
{
    if (storedId.startsWith(kInstagramPrefix))
        return FollowedSourcePlatform::instagram;
    if (storedId.startsWith(kTikTokPrefix))
        return FollowedSourcePlatform::tiktok;
    return FollowedSourcePlatform::youtube;
}

// "tiktok:42" gives "42"; a YouTube id comes back unchanged.
QString sourceIdOf(const QString& storedId)
{
    switch (platformOf(storedId)) {
    case FollowedSourcePlatform::tiktok:
        return storedId.mid(kTikTokPrefix.size());
    case FollowedSourcePlatform::instagram:
        return storedId.mid(kInstagramPrefix.size());
    case FollowedSourcePlatform::youtube:
        break;
    }
    return storedId;
}

QString tiktokStorageId(const QString& creatorId)
{
    return prefixedStorageId(kTikTokPrefix, creatorId, "TikTok creator ID is required");
}

QString instagramStorageId(const QString& profileId)
{
    return prefixedStorageId(kInstagramPrefix, profileId, "Instagram profile ID is required");
}

bool isTikTokUrl(const QString& text)
{
    const std::optional<QString> host = followedUrlHost(text);
    return host && hostMatchesDomain(*host, kTikTokDomain);
}

bool isInstagramUrl(const QString& text)
{
    const std::optional<QString> host = followedUrlHost(text);
    return host && hostMatchesAnyOf(*host, kInstagramDomains);
}

} // namespace FollowedSourceIdentity

std::optional<QString> ChannelInfo::channelHandle() const
{
    const qsizetype at = webpageUrl.indexOf(u"/@"_s);
    if (at >= 0) {
        QString rest = webpageUrl.mid(at + 2);
        rest = rest.section(QLatin1Char('/'), 0, 0);
        rest = rest.section(QLatin1Char('?'), 0, 0);
        return u"@"_s + rest;
    }
    if (!uploaderId || uploaderId->isEmpty())
        return std::nullopt;
    return uploaderId->startsWith(QLatin1Char('@')) ? *uploaderId : u"@"_s + *uploaderId;
}

// Falls back to the channel name as it is, without an "@", when no handle is stored.
QString SubscribedChannel::displayHandle() const
{
    if (!channelHandle || channelHandle->isEmpty())
        return channelName;
    return channelHandle->startsWith(QLatin1Char('@')) ? *channelHandle : u"@"_s + *channelHandle;
}

} // namespace korvel
