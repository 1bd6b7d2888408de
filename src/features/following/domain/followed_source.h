#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

namespace korvel {

enum class FollowedSourcePlatform { youtube, tiktok, instagram };
enum class SubscriptionReadState { unread, seen };
enum class SubscriptionAdmissionState { notRequested, admitting, admitted, failed };
enum class SubscriptionWatchMode { notifyOnly, notifyAndAutoDownload };
// One schedule for every followed source, kept by name in the app settings.
enum class SubscriptionScanSchedule { hourly, every3Hours, every6Hours, every12Hours, daily, every3Days, manual };

QString toString(FollowedSourcePlatform platform);
QString toString(SubscriptionReadState state);
QString toString(SubscriptionAdmissionState state);
QString toString(SubscriptionWatchMode mode);
QString toString(SubscriptionScanSchedule schedule);
// Stored texts read leniently: anything unknown is the first value
// (unread, notRequested, notifyOnly, hourly).
SubscriptionReadState readStateFromString(const QString& text);
SubscriptionAdmissionState admissionStateFromString(const QString& text);
SubscriptionWatchMode watchModeFromString(const QString& text);
SubscriptionScanSchedule parseScanSchedule(const std::optional<QString>& text);
// None under the manual schedule: nothing is checked on a timer.
std::optional<std::chrono::seconds> scheduleInterval(SubscriptionScanSchedule schedule);

// Stored source ids: a YouTube channel id as the site gives it, a TikTok
// creator as "tiktok:" + id, an Instagram profile as "instagram:" + id.
namespace FollowedSourceIdentity {
FollowedSourcePlatform platformOf(const QString& storedId);
QString sourceIdOf(const QString& storedId);
// Throw std::invalid_argument for a blank id.
QString tiktokStorageId(const QString& creatorId);
QString instagramStorageId(const QString& profileId);
bool isTikTokUrl(const QString& text);
bool isInstagramUrl(const QString& text);
} // namespace FollowedSourceIdentity

// The cursor of a source whose listing was empty.
inline const QString kEmptyChannelBaseline = QStringLiteral("__empty_channel_baseline__");

// Facts about a channel or creator that a follow starts from.
struct ChannelInfo {
    QString id;
    QString title;
    std::optional<QString> uploader;
    std::optional<QString> uploaderId;
    std::optional<QString> thumbnail;
    std::optional<QString> description;
    std::optional<qint64> subscriberCount;
    std::optional<qint64> videoCount;
    QString webpageUrl;

    // "@name" from a "/@name" page address, else from the uploader id.
    std::optional<QString> channelHandle() const;
    bool operator==(const ChannelInfo&) const = default;
};

// One followed source.
struct SubscribedChannel {
    qint64 id = 0;
    QString channelId;
    QString channelName;
    std::optional<QString> channelHandle;
    std::optional<QString> thumbnail;
    std::optional<qint64> subscriberCount;
    std::optional<qint64> videoCount;
    QString webpageUrl;
    std::optional<QString> description;
    QDateTime subscribedAt;
    std::optional<QDateTime> lastChecked;
    std::optional<QString> latestVideoId;
    std::optional<QString> latestVideoTitle;
    std::optional<QDateTime> latestVideoDate;
    bool hasNewVideos = false;
    bool isPaused = false;
    SubscriptionWatchMode watchMode = SubscriptionWatchMode::notifyOnly;
    int autoDownloadLookbackHours = 24;
    std::optional<QString> autoDownloadOptionsJson;
    std::optional<QDateTime> autoDownloadEnabledAt;
    std::optional<QDateTime> lastSuccessfulCheck;
    std::optional<QDateTime> nextCheckAt;
    int consecutiveFailureCount = 0;
    std::optional<QString> lastCheckErrorCode;

    QString canonicalSourceId() const { return FollowedSourceIdentity::sourceIdOf(channelId); }
    FollowedSourcePlatform sourcePlatform() const { return FollowedSourceIdentity::platformOf(channelId); }
    QString displayHandle() const;
    bool operator==(const SubscribedChannel&) const = default;
};

// One upload discovered on a followed source.
struct SubscriptionDiscoveredItem {
    qint64 id = 0;
    qint64 subscriptionId = 0;
    QString channelId;
    QString channelName;
    QString remoteMediaId;
    QString sourceUrl;
    QString title;
    std::optional<QString> thumbnailUrl;
    std::optional<QDateTime> publishedAt;
    SubscriptionReadState readState = SubscriptionReadState::unread;
    SubscriptionAdmissionState admissionState = SubscriptionAdmissionState::notRequested;
    std::optional<QString> downloadStatus;
};

// The number of new unread uploads one check stored.
struct SubscriptionCheckResult {
    int newItemCount = 0;
};

} // namespace korvel
