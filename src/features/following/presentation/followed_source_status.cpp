/*
 * Turns a followed source and its row facts into what the row shows: a status key with arguments,
 * a tone and a menu, plus the label key for a scan schedule. followedSourceStatus first derives a
 * few flags, then picks key and tone in two separate chains, so the two can rest on different
 * conditions. The sign-in and failure flags also go to menuOf, which keeps the offered actions in
 * step with the status. Nothing is stored or translated here; results are keys and values.
 */
#include "features/following/presentation/followed_source_status.h"

#include "features/following/domain/subscription_auto_download.h"

using namespace Qt::StringLiterals;

namespace korvel {

bool needsInstagramSignIn(const SubscribedChannel& source)
{
    // A source without a stored error code compares unequal to the text, so it never asks for a
    // sign-in.
    return FollowedSourceIdentity::platformOf(source.channelId) == FollowedSourcePlatform::instagram
        && source.lastCheckErrorCode == u"authentication_required"_s;
}

bool hasInvalidAutoDownloadConfiguration(const SubscribedChannel& source)
{
    // Stored options are judged only in automatic mode; a source in another mode counts as valid
    // whatever its JSON holds.
    if (source.watchMode != SubscriptionWatchMode::notifyAndAutoDownload)
        return false;
    return SubscriptionAutoDownloadPolicy::validate(SubscriptionAutoDownloadConfig::tryParse(source.autoDownloadOptionsJson),
                                                    source.autoDownloadEnabledAt, source.autoDownloadLookbackHours)
        .has_value();
}

namespace {

QList<FollowedSourceMenuEntry> menuOf(const SubscribedChannel& source, const FollowedSourceRowFacts& facts,
                                      bool signIn, bool checkFailed)
{
    QList<FollowedSourceMenuEntry> menu{{FollowedSourceAction::open, u"followingWorkspace.openChannel"_s}};
    // Reconnect and retry exclude each other: a failed check that needs a sign-in offers only
    // reconnect, and a healthy source gets neither. The facts mark the entry as busy while its
    // command runs.
    if (signIn)
        menu.append({FollowedSourceAction::reconnect, u"followingWorkspace.reconnectInstagram"_s, facts.reconnecting});
    if (checkFailed && !signIn)
        menu.append({FollowedSourceAction::retry, u"followingWorkspace.retryCheck"_s, facts.checking});
    // Pausing and resuming share one action; only the label follows the current state.
    menu.append({FollowedSourceAction::pause,
                 source.isPaused ? u"followingWorkspace.resume"_s : u"followingWorkspace.pause"_s});
    menu.append({FollowedSourceAction::watchSettings, u"followingWorkspace.watchSettings"_s});
    menu.append({FollowedSourceAction::unfollow, u"followingWorkspace.unfollow"_s});
    return menu;
}

} // namespace

FollowedSourceStatus followedSourceStatus(const SubscribedChannel& source, const FollowedSourceRowFacts& facts,
                                          const RelativeTimeText& relativeTime)
{
    const bool checkFailed = source.consecutiveFailureCount > 0;
    const bool invalidAuto = hasInvalidAutoDownloadConfiguration(source);
    const bool errorTone = checkFailed || source.lastCheckErrorCode.has_value() || invalidAuto;
    const bool signIn = needsInstagramSignIn(source);

    FollowedSourceStatus status;
    status.incomplete = source.lastCheckErrorCode == u"bounded_cursor_miss"_s;
    // The first match wins, so a paused source with three failures reads as paused, and a missing
    // sign-in hides the plain check failure. Unread uploads show only when none of these apply.
    if (source.isPaused) {
        status.key = u"followingWorkspace.statusPaused"_s;
    } else if (signIn) {
        status.key = u"followingWorkspace.statusNeedsSignIn"_s;
    } else if (checkFailed) {
        status.key = u"followingWorkspace.statusCheckFailed"_s;
    } else if (invalidAuto) {
        status.key = u"followingWorkspace.statusReviewSettings"_s;
    } else if (facts.unreadCount < 1 && !source.lastChecked) {
        // This branch must precede the next one, which dereferences lastChecked.
        status.key = u"followingWorkspace.statusNotChecked"_s;
    } else if (facts.unreadCount < 1) {
        status.key = u"followingWorkspace.statusChecked"_s;
        status.arguments.insert(u"time"_s, relativeTime(*source.lastChecked));
    } else {
        status.key = u"followingWorkspace.statusNewCount"_s;
        status.count = facts.unreadCount;
        status.arguments.insert(u"count"_s, QString::number(facts.unreadCount));
    }

    // One failure gives a warning, two or more an error; pausing caps the tone at warning. An
    // error code with no counted failures still gives the error tone, though the key then comes
    // from a later branch.
    if (source.isPaused || (checkFailed && source.consecutiveFailureCount < 2))
        status.tone = FollowedSourceTone::warning;
    else if (errorTone)
        status.tone = FollowedSourceTone::error;
    else if (facts.unreadCount < 1)
        status.tone = FollowedSourceTone::muted;
    else
        status.tone = FollowedSourceTone::accent;

    status.menu = menuOf(source, facts, signIn, checkFailed);
    return status;
}

QString scheduleLabelKey(SubscriptionScanSchedule schedule)
{
    switch (schedule) {
    case SubscriptionScanSchedule::hourly:
        return u"followingWorkspace.scheduleHourly"_s;
    case SubscriptionScanSchedule::every3Hours:
        return u"followingWorkspace.schedule3Hours"_s;
    case SubscriptionScanSchedule::every6Hours:
        return u"followingWorkspace.schedule6Hours"_s;
    case SubscriptionScanSchedule::every12Hours:
        return u"followingWorkspace.schedule12Hours"_s;
    case SubscriptionScanSchedule::daily:
        return u"followingWorkspace.scheduleDaily"_s;
    case SubscriptionScanSchedule::every3Days:
        return u"followingWorkspace.schedule3Days"_s;
    case SubscriptionScanSchedule::manual:
        return u"followingWorkspace.scheduleManual"_s;
    }
    // Reached only by a value outside the cases above; a new schedule without its own case would
    // read as hourly.
    return u"followingWorkspace.scheduleHourly"_s;
}

} // namespace korvel
