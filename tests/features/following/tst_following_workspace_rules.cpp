/*
 * Checks the pure rules behind the following workspace: row status and menus, sorting and
 * filtering, labels, dates, feed paging, follow failures and watch settings. Most tests build
 * plain structs in memory, call one rule function and compare the returned keys, ids or values, so
 * they need no database or window. Table-driven tests split into a _data slot that fills rows and
 * a slot of the same name that reads them. Many rows and steps are copies of an earlier struct
 * with one or two fields changed, so the order of the statements matters. The last test alone
 * opens a fixture with a store, to see how an error travels through a live watch.
 */
#include "features/following/presentation/follow_failure.h"
#include "features/following/presentation/followed_source_status.h"
#include "features/following/presentation/following_feed_rules.h"
#include "features/following/presentation/following_source_order.h"
#include "features/following/presentation/following_watch.h"
#include "features/following/presentation/watch_settings_rules.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"
#include "features/ytdlp/domain/ytdlp_exception.h"
#include "following_fixture.h"
#include "support/test_registry.h"

#include <QTest>
#include <QTimeZone>

using namespace korvel;
using namespace Qt::StringLiterals;

namespace {

// The id doubles as the day in January 2026 for subscribedAt, so it has to stay between 1 and 31
// or the date is invalid. It also makes a higher id a later follow, which the newest-followed sort
// check relies on.
SubscribedChannel sourceNamed(qint64 id, const QString& name)
{
    SubscribedChannel source;
    source.id = id;
    source.channelId = u"UC"_s + QString::number(id);
    source.channelName = name;
    source.webpageUrl = u"https://www.youtube.com/channel/UC"_s + QString::number(id);
    source.subscribedAt = QDateTime(QDate(2026, 1, int(id)), QTime(8, 0), Qt::UTC);
    return source;
}

// Stands in for the caller's time formatter. Its output depends only on its input, so expected
// texts do not change with the clock or the locale.
QString relative(const QDateTime& time)
{
    return u"at "_s + time.toString(Qt::ISODate);
}

// Flattens the menu into one comparable list that keeps its order. A busy entry gets a trailing
// asterisk, so a comparison without one also proves that the command is idle.
QStringList menuKeys(const FollowedSourceStatus& status)
{
    QStringList keys;
    for (const auto& entry : status.menu)
        keys << entry.key + (entry.busy ? u"*"_s : QString());
    return keys;
}

} // namespace

// Test columns and QFETCH move values through Qt's meta-type system, which has to know
// std::exception_ptr for the failure column further down. The macro has to sit outside any
// namespace.
Q_DECLARE_METATYPE(std::exception_ptr)

class FollowingWorkspaceRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this slot first, then runs the slot without the _data suffix once for each
    // row. Renaming one without the other breaks the pairing. The sources form a chain of copies,
    // so a field set on an early one carries into the rows derived from it.
    void sourceRowsTellTheirStatus_data()
    {
        QTest::addColumn<SubscribedChannel>("source");
        QTest::addColumn<qint64>("unread");
        QTest::addColumn<QString>("key");
        // The tone travels as an int, and the test casts the returned enum the same way before
        // comparing.
        QTest::addColumn<int>("tone");
        QTest::addColumn<bool>("incomplete");
        QTest::addColumn<QStringList>("menu");

        const QString open = u"followingWorkspace.openChannel"_s;
        const QString pause = u"followingWorkspace.pause"_s;
        const QString settings = u"followingWorkspace.watchSettings"_s;
        const QString unfollow = u"followingWorkspace.unfollow"_s;
        const QString retry = u"followingWorkspace.retryCheck"_s;

        SubscribedChannel fresh = sourceNamed(1, u"Fresh"_s);
        QTest::newRow("never checked") << fresh << qint64(0) << u"followingWorkspace.statusNotChecked"_s
                                       << int(FollowedSourceTone::muted) << false
                                       << QStringList{open, pause, settings, unfollow};
        SubscribedChannel checked = fresh;
        checked.lastChecked = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        QTest::newRow("checked") << checked << qint64(0) << u"followingWorkspace.statusChecked"_s
                                 << int(FollowedSourceTone::muted) << false << QStringList{open, pause, settings, unfollow};
        QTest::newRow("new uploads") << checked << qint64(3) << u"followingWorkspace.statusNewCount"_s
                                     << int(FollowedSourceTone::accent) << false
                                     << QStringList{open, pause, settings, unfollow};
        // Two uploads are unread here, yet the failed check wins over the new count. A retry entry
        // also appears directly after the open entry.
        SubscribedChannel failedOnce = checked;
        failedOnce.consecutiveFailureCount = 1;
        QTest::newRow("one failure warns") << failedOnce << qint64(2) << u"followingWorkspace.statusCheckFailed"_s
                                           << int(FollowedSourceTone::warning) << false
                                           << QStringList{open, retry, pause, settings, unfollow};
        // The key and menu stay the same as after one failure. Only the tone rises, from warning
        // to error at a count of 2.
        SubscribedChannel failedTwice = failedOnce;
        failedTwice.consecutiveFailureCount = 2;
        QTest::newRow("second failure is an error")
            << failedTwice << qint64(0) << u"followingWorkspace.statusCheckFailed"_s << int(FollowedSourceTone::error)
            << false << QStringList{open, retry, pause, settings, unfollow};
        // Pausing outranks both the two inherited failures and the four unread uploads, and the
        // tone drops back from error to warning. Retry stays in the menu, while resume takes the
        // place of pause.
        SubscribedChannel paused = failedTwice;
        paused.isPaused = true;
        QTest::newRow("paused whatever its failures")
            << paused << qint64(4) << u"followingWorkspace.statusPaused"_s << int(FollowedSourceTone::warning) << false
            << QStringList{open, retry, u"followingWorkspace.resume"_s, settings, unfollow};
        // An authentication error on an Instagram source asks for sign-in, and reconnect takes the
        // slot where retry would stand.
        SubscribedChannel instagram = checked;
        instagram.channelId = u"instagram:someone"_s;
        instagram.lastCheckErrorCode = u"authentication_required"_s;
        instagram.consecutiveFailureCount = 1;
        QTest::newRow("instagram sign-in, reconnect but no retry")
            << instagram << qint64(0) << u"followingWorkspace.statusNeedsSignIn"_s << int(FollowedSourceTone::warning)
            << false << QStringList{open, u"followingWorkspace.reconnectInstagram"_s, pause, settings, unfollow};
        // Only channelId differs from the Instagram row. The error code and the failure count of 1
        // are the same, so the id alone decides between asking for sign-in and reporting a failed
        // check.
        SubscribedChannel youtubeAuth = instagram;
        youtubeAuth.channelId = u"UCauth"_s;
        QTest::newRow("the same code on youtube is a failed check")
            << youtubeAuth << qint64(0) << u"followingWorkspace.statusCheckFailed"_s << int(FollowedSourceTone::warning)
            << false << QStringList{open, retry, pause, settings, unfollow};
        // Here an error code is present without a failure count being set. The row still shows its
        // new count of 1, but in the error tone and with the incomplete flag, and no retry is
        // offered.
        SubscribedChannel incomplete = checked;
        incomplete.lastCheckErrorCode = u"bounded_cursor_miss"_s;
        QTest::newRow("incomplete check") << incomplete << qint64(1) << u"followingWorkspace.statusNewCount"_s
                                          << int(FollowedSourceTone::error) << true
                                          << QStringList{open, pause, settings, unfollow};
        // The stored options are valid JSON but an array rather than an object. With automatic
        // download switched on, that turns the status into a request to review the settings, ahead
        // of the last check time.
        SubscribedChannel broken = checked;
        broken.watchMode = SubscriptionWatchMode::notifyAndAutoDownload;
        broken.autoDownloadOptionsJson = u"[1, 2]"_s;
        broken.autoDownloadEnabledAt = checked.lastChecked;
        QTest::newRow("unreadable automatic settings")
            << broken << qint64(0) << u"followingWorkspace.statusReviewSettings"_s << int(FollowedSourceTone::error)
            << false << QStringList{open, pause, settings, unfollow};
    }
    void sourceRowsTellTheirStatus()
    {
        QFETCH(SubscribedChannel, source);
        QFETCH(qint64, unread);
        QFETCH(QString, key);
        QFETCH(int, tone);
        QFETCH(bool, incomplete);
        QFETCH(QStringList, menu);
        // The last argument is the formatter from the top, so the time argument of a checked row
        // can be predicted exactly.
        const auto status = followedSourceStatus(source, {.unreadCount = unread}, relative);
        QCOMPARE(status.key, key);
        QCOMPARE(int(status.tone), tone);
        QCOMPARE(status.incomplete, incomplete);
        QCOMPARE(menuKeys(status), menu);
        // lastChecked is optional and is dereferenced here. A new row that expects the checked key
        // must therefore set it.
        if (key == u"followingWorkspace.statusChecked")
            QCOMPARE(status.arguments.value(u"time"_s), relative(*source.lastChecked));
        if (key == u"followingWorkspace.statusNewCount")
            QCOMPARE(status.count, std::optional<qint64>(unread));
    }

    // Index 1 is the slot after the open entry, where retry or reconnect stands. The second half
    // reuses the source with its failure count and changes only the id and error code, which swaps
    // retry for reconnect.
    void busyCommandsShowInTheMenu()
    {
        SubscribedChannel source = sourceNamed(1, u"A"_s);
        source.consecutiveFailureCount = 1;
        QCOMPARE(menuKeys(followedSourceStatus(source, {.checking = true}, relative)).at(1),
                 u"followingWorkspace.retryCheck*"_s);
        source.channelId = u"instagram:a"_s;
        source.lastCheckErrorCode = u"authentication_required"_s;
        QCOMPARE(menuKeys(followedSourceStatus(source, {.reconnecting = true}, relative)).at(1),
                 u"followingWorkspace.reconnectInstagram*"_s);
    }

    void sourcesFilterAndSort()
    {
        auto a = sourceNamed(1, u"beta"_s);
        auto b = sourceNamed(2, u"Alpha"_s);
        b.channelHandle = u"@cats"_s;
        auto c = sourceNamed(3, u"gamma"_s);
        auto d = sourceNamed(4, u"delta"_s);
        a.lastChecked = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        c.lastChecked = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        const QList<SubscribedChannel> all{a, b, c, d};
        // Source 4 alone has unread items, five of them, although it was never checked. Sources
        // missing from the map count as having none.
        const std::map<qint64, qint64> unread{{4, 5}};
        auto ids = [](const QList<SubscribedChannel>& list) {
            QList<qint64> out;
            for (const auto& s : list)
                out << s.id;
            return out;
        };
        // Unread items come first, then the latest check, then sources never checked: 4 has five
        // unread, 3 was checked on 2 March, 1 on 1 March and 2 not at all.
        QCOMPARE(ids(visibleFollowedSources(all, {}, FollowingSourceSort::recentActivity, unread)),
                 (QList<qint64>{4, 3, 1, 2}));
        QCOMPARE(ids(visibleFollowedSources(all, {}, FollowingSourceSort::name, unread)), (QList<qint64>{2, 1, 4, 3}));
        QCOMPARE(ids(visibleFollowedSources(all, {}, FollowingSourceSort::newestFollowed, unread)),
                 (QList<qint64>{4, 3, 2, 1}));
        // The query is trimmed and matched without regard to case, and the handle is searched as
        // well as the name: "  CAT " finds source 2 through @cats, since its name is Alpha. The
        // next query, "ta", matches inside beta and delta.
        QCOMPARE(ids(visibleFollowedSources(all, u"  CAT "_s, FollowingSourceSort::name, unread)), (QList<qint64>{2}));
        QCOMPARE(ids(visibleFollowedSources(all, u"ta"_s, FollowingSourceSort::name, unread)), (QList<qint64>{1, 4}));
        QVERIFY(visibleFollowedSources(all, u"zzz"_s, FollowingSourceSort::name, unread).isEmpty());
    }

    void admissionLabels_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("key");
        const int admitted = int(SubscriptionAdmissionState::admitted);
        // The download status already says completed, yet the label is still the adding one. The
        // admission state is looked at first, and the download status counts only once the item is
        // admitted.
        QTest::newRow("adding") << int(SubscriptionAdmissionState::admitting) << u"completed"_s
                                << u"followingWorkspace.admissionAdding"_s;
        QTest::newRow("failed") << int(SubscriptionAdmissionState::failed) << QString()
                                << u"followingWorkspace.admissionFailed"_s;
        QTest::newRow("queued") << admitted << u"pending"_s << u"downloadStatus.queued"_s;
        QTest::newRow("active") << admitted << u"downloading"_s << u"downloadStatus.active"_s;
        QTest::newRow("paused") << admitted << u"paused"_s << u"downloadStatus.paused"_s;
        QTest::newRow("done") << admitted << u"completed"_s << u"followingWorkspace.admissionDownloaded"_s;
        QTest::newRow("download failed") << admitted << u"failed"_s << u"followingWorkspace.admissionDownloadFailed"_s;
        QTest::newRow("cancelled") << admitted << u"cancelled"_s << u"downloadStatus.cancelled"_s;
        // A missing download status and one the rule does not recognise, such as merging in the
        // next row, both end in the history label.
        QTest::newRow("deleted download") << admitted << QString() << u"followingWorkspace.admissionInHistory"_s;
        QTest::newRow("unknown status") << admitted << u"merging"_s << u"followingWorkspace.admissionInHistory"_s;
    }
    void admissionLabels()
    {
        QFETCH(int, state);
        QFETCH(QString, status);
        QFETCH(QString, key);
        SubscriptionDiscoveredItem item;
        item.admissionState = SubscriptionAdmissionState(state);
        // An empty column means that no status is set, so the field keeps its default instead of
        // receiving an empty string.
        if (!status.isEmpty())
            item.downloadStatus = status;
        QCOMPARE(admissionLabelKey(item), key);
    }

    void publishedDatesInEveryZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        // The zones lie on both sides of UTC. On the tested day Kiritimati is 14 hours ahead,
        // Berlin 1 hour ahead and Los Angeles 7 hours behind, so a date shift in either direction
        // would show.
        QTest::newRow("kiritimati") << QByteArray("Pacific/Kiritimati");
        QTest::newRow("los angeles") << QByteArray("America/Los_Angeles");
        QTest::newRow("berlin") << QByteArray("Europe/Berlin");
    }
    void publishedDatesInEveryZone()
    {
        QFETCH(QByteArray, zone);
        const QTimeZone local(zone);
        // The zone id has to be known to the system's time zone data. Checking it first keeps a
        // missing zone from looking like a wrong date.
        QVERIFY(local.isValid());
        // Midnight UTC to the millisecond is treated as a date without a time. Plain conversion
        // would show 14 March at 17:00 in Los Angeles, so the rule keeps the calendar day and
        // returns local midnight of 15 March, which is a different instant.
        const QDateTime bareDate(QDate(2026, 3, 15), QTime(0, 0), Qt::UTC);
        const QDateTime shown = followingPublishedDateForDisplay(bareDate, local);
        QCOMPARE(shown.date(), QDate(2026, 3, 15));
        QCOMPARE(shown.time(), QTime(0, 0));
        QCOMPARE(shown.timeZone(), local);

        // A real time keeps its instant and only changes zone: 23:30 UTC becomes 00:30 on 16 March
        // in Berlin and 16:30 on 15 March in Los Angeles. Comparing two QDateTime values compares
        // instants, so the zone and local date need checks of their own.
        const QDateTime exact(QDate(2026, 3, 15), QTime(23, 30), Qt::UTC);
        const QDateTime moved = followingPublishedDateForDisplay(exact, local);
        QCOMPARE(moved, exact);
        QCOMPARE(moved.timeZone(), local);
        QCOMPARE(moved.date(), exact.toTimeZone(local).date());

        // One millisecond past midnight is a real time, not a bare date.
        const QDateTime justAfter = bareDate.addMSecs(1);
        QCOMPARE(followingPublishedDateForDisplay(justAfter, local), justAfter);
    }

    void feedPagesStopAtFiveHundred()
    {
        // A full page normally means there may be more, but at 500 the cap ends paging. A page of
        // 30 items under a limit of 50 was not filled, so nothing more is offered there either.
        QVERIFY(!feedMoreAvailable(500, 500));
        QVERIFY(feedMoreAvailable(450, 450));
        // The limit grows by 50 and is clamped to 500: 50 gives 100, 450 gives 500, and 480 gives
        // 500 rather than 530.
        QCOMPARE(nextFeedLimit(450), 500);
        QCOMPARE(nextFeedLimit(480), 500);
        QVERIFY(!feedMoreAvailable(30, 50));
        QCOMPARE(nextFeedLimit(50), 100);
    }

    void feedFilterKeepsOrder()
    {
        QList<SubscriptionDiscoveredItem> feed;
        // The loop spreads the properties so that each filter picks a different set. Odd ids
        // belong to subscription 1, item 1 alone is seen, item 2 has "Road" in its title and item
        // 3 has it in its channel name.
        for (int i = 0; i < 4; ++i) {
            SubscriptionDiscoveredItem item;
            item.id = i;
            item.subscriptionId = i % 2;
            item.title = i == 2 ? u"Road Trip"_s : u"Clip %1"_s.arg(i);
            item.channelName = i == 3 ? u"Roadside"_s : u"Other"_s;
            item.readState = i == 1 ? SubscriptionReadState::seen : SubscriptionReadState::unread;
            feed << item;
        }
        auto ids = [](const QList<SubscriptionDiscoveredItem>& list) {
            QList<qint64> out;
            for (const auto& s : list)
                out << s.id;
            return out;
        };
        QCOMPARE(ids(visibleFeedItems(feed, {}, false, {})), (QList<qint64>{0, 1, 2, 3}));
        // The filters add up. Subscription 1 leaves items 1 and 3, and asking for unread only then
        // drops item 1, which was seen.
        QCOMPARE(ids(visibleFeedItems(feed, qint64(1), false, {})), (QList<qint64>{1, 3}));
        QCOMPARE(ids(visibleFeedItems(feed, qint64(1), true, {})), (QList<qint64>{3}));
        // The padded upper-case query is trimmed and matched without regard to case, against the
        // title for item 2 and the channel name for item 3.
        QCOMPARE(ids(visibleFeedItems(feed, {}, false, u" ROAD "_s)), (QList<qint64>{2, 3}));
    }

    void followFailuresAskForSignIn_data()
    {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<bool>("auth");
        QTest::addColumn<QString>("message");
        // Wraps a text in a general exception that carries no sign-in type, so the rows built with
        // it can be judged by their wording alone.
        auto plain = [](const char* text) { return std::make_exception_ptr(AppException::validation(QString::fromUtf8(text))); };
        const QString failed = u"followingWorkspace.followFailed"_s;
        const QString tiktok = u"followingWorkspace.followSignInTiktok"_s;
        const QString instagram = u"followingWorkspace.followSignInInstagram"_s;
        QTest::newRow("none") << std::exception_ptr() << false << failed;
        // The word author begins with auth, so a plain search for that prefix would wrongly ask
        // for sign-in. The rows around this one fix the border: author and authors do not count,
        // authorization and authentication do.
        QTest::newRow("author is no auth") << plain("author not found") << false << failed;
        QTest::newRow("authors on tiktok") << plain("TikTok authors list unavailable") << false << failed;
        QTest::newRow("authorization still is") << plain("Authorization required by TikTok") << true << tiktok;
        QTest::newRow("authentication") << plain("instagram authentication needed") << true << instagram;
        QTest::newRow("login") << plain("Please LOGIN to tiktok") << true << tiktok;
        // The failure counts as a sign-in problem, but the text names no platform, so the message
        // stays the general one.
        QTest::newRow("401") << plain("HTTP Error 401") << true << failed;
        QTest::newRow("session") << plain("Instagram session expired") << true << instagram;
        QTest::newRow("other") << plain("network unreachable") << false << failed;
        // The exception type settles the question here, since the text holds author but no sign-in
        // wording. The text is still used to choose the platform's message.
        QTest::newRow("typed yt-dlp") << std::make_exception_ptr(
            YtDlpException(YtDlpErrorType::loginRequired, u"this video is for members of the tiktok author"_s))
                                      << true << tiktok;
        QTest::newRow("typed gallery-dl") << std::make_exception_ptr(
            GalleryDlException(GalleryDlErrorType::loginRequired, u"instagram: author page"_s))
                                          << true << instagram;
        // A typed error of another kind is not a sign-in failure, and naming Instagram does not
        // bring up the Instagram message.
        QTest::newRow("typed but not sign-in") << std::make_exception_ptr(
            GalleryDlException(GalleryDlErrorType::rateLimited, u"instagram author"_s))
                                               << false << failed;
    }
    void followFailuresAskForSignIn()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(bool, auth);
        QFETCH(QString, message);
        QCOMPARE(isFollowAuthFailure(failure), auth);
        QCOMPARE(followFailureMessageKey(failure), message);
        const auto attempt = sourceFollowAttemptOf(failure);
        // A null exception pointer stands for success, so the "none" row must come out as
        // followed. The message key is still the general failure text in that case, so callers
        // have to check for success before showing it.
        QCOMPARE(attempt.followed(), !failure);
        QCOMPARE(attempt.authFailure, auth);
    }

    void scheduleAndConfigTexts()
    {
        QCOMPARE(scheduleLabelKey(SubscriptionScanSchedule::every3Days), u"followingWorkspace.schedule3Days"_s);
        QCOMPARE(scheduleLabelKey(SubscriptionScanSchedule::manual), u"followingWorkspace.scheduleManual"_s);
        QCOMPARE(autoConfigErrorKey(u"invalid_destination"_s), u"followingWorkspace.errorInvalidDestination"_s);
        QCOMPARE(autoConfigErrorKey(u"interactive_preset_fallback"_s), u"followingWorkspace.errorInteractivePreset"_s);
        QCOMPARE(autoConfigErrorKey(u"manual_mode_enabled"_s), u"followingWorkspace.errorManualMode"_s);
        // The lookback code shares the general incomplete text, unlike the three codes above,
        // which each have their own. It is the code that deriveWatchSettings returns for a
        // lookback out of range.
        QCOMPARE(autoConfigErrorKey(u"invalid_lookback"_s), u"followingWorkspace.errorIncomplete"_s);
    }

    void watchSettingsStartFromTheSource_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not json") << u"{nope"_s;
        QTest::newRow("an array") << u"[1]"_s;
        QTest::newRow("mistyped") << u"{\"presetId\": 5, \"preset\": \"x\"}"_s;
        // This is well-formed JSON with the right types, but its preset id is 1,048,576 characters
        // long. It has to be refused like the malformed rows.
        QTest::newRow("huge") << u"{\"presetId\": \""_s + QString(1 << 20, u'a') + u"\"}"_s;
    }
    // Whatever unusable text is stored, the draft must report no stored options and start from the
    // active preset and the given folder instead. The result still has to pass validation in
    // automatic mode.
    void watchSettingsStartFromTheSource()
    {
        QFETCH(QString, stored);
        SubscribedChannel source = sourceNamed(1, u"A"_s);
        source.autoDownloadOptionsJson = stored;
        source.autoDownloadLookbackHours = 48;
        source.watchMode = SubscriptionWatchMode::notifyAndAutoDownload;
        ActivePresetState presets;
        presets.activePreset.id = u"p1"_s;
        presets.currentConfig.id = u"p1"_s;
        presets.currentConfig.containerFormat = u"MKV"_s;
        presets.currentConfig.maxResolution = 900;
        // The directory exists until this object goes out of scope, so the path names a real
        // folder while the settings are derived.
        QTemporaryDir folder;
        const auto draft = watchSettingsDraft(source, presets, folder.path(), true);
        QVERIFY(!draft.stored);
        const auto derived = deriveWatchSettings(draft, QDateTime::currentDateTimeUtc());
        QCOMPARE(derived.destination, folder.path());
        QCOMPARE(derived.presetId, u"p1"_s);
        QCOMPARE(derived.container, u"mkv"_s);
        // The preset's 900 is not kept as a quality and comes out as 0, while the container MKV is
        // merely lowered to mkv.
        QCOMPARE(derived.quality, 0);
        // The source's own 48 hours is not among the standard choices, so it is appended after 24,
        // 72 and 168 rather than sorted in or lost.
        QCOMPARE(derived.lookbacks, (QList<int>{24, 72, 168, 48}));
        QCOMPARE(derived.validationCode, std::optional<QString>());
    }

    // One draft is changed step by step and derived again after each change. Each expectation
    // depends on the edits before it, so moving a step changes what the later ones test.
    void watchSettingsValidate()
    {
        SubscribedChannel source = sourceNamed(1, u"A"_s);
        ActivePresetState presets;
        presets.activePreset.id = u"p1"_s;
        presets.currentConfig.id = u"p1"_s;
        QTemporaryDir folder;
        auto draft = watchSettingsDraft(source, presets, folder.path(), false);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QCOMPARE(deriveWatchSettings(draft, now).validationCode, std::optional<QString>());
        draft.mode = SubscriptionWatchMode::notifyAndAutoDownload;
        // Zero, negative and far too large lookbacks are all rejected, which only matters once
        // automatic download is the chosen mode.
        for (int hours : {0, -5, 100000}) {
            draft.lookbackHours = hours;
            QCOMPARE(deriveWatchSettings(draft, now).validationCode, std::optional<QString>(u"invalid_lookback"_s));
        }
        draft.lookbackHours = 72;
        QCOMPARE(deriveWatchSettings(draft, now).validationCode, std::optional<QString>());
        QCOMPARE(deriveWatchSettings(draft, now).candidate.destinationPath, folder.path());
        // Manual mode blocks automatic downloads only. Switching to notifyOnly clears the error
        // although useManualMode remains true for the rest of the test.
        draft.presets.useManualMode = true;
        QCOMPARE(deriveWatchSettings(draft, now).validationCode, std::optional<QString>(u"manual_mode_enabled"_s));
        draft.mode = SubscriptionWatchMode::notifyOnly;
        QCOMPARE(deriveWatchSettings(draft, now).validationCode, std::optional<QString>());

        // Going audio-only changes the container to mp3 and turns the quality list into bitrates,
        // with 0 as the entry for no fixed value.
        setWatchPresetAudioOnly(draft, true);
        auto derived = deriveWatchSettings(draft, now);
        QCOMPARE(derived.container, u"mp3"_s);
        QCOMPARE(derived.qualities, (QList<int>{0, 320, 256, 192, 128}));
        // Choosing 0 clears the optional bitrate instead of storing a zero.
        setWatchPresetQuality(draft, 0);
        QCOMPARE(draft.preset.audioBitrate, std::optional<int>());
        // An audio container the form does not offer is shown as mp3, but deriving does not write
        // that back. The draft keeps flac until something edits it.
        draft.preset.containerFormat = u"flac"_s;
        QCOMPARE(deriveWatchSettings(draft, now).container, u"mp3"_s);
        QCOMPARE(draft.preset.containerFormat, u"flac"_s);
    }

    void aClosedDatabaseFailsTheWatch()
    {
        // The fixture is declared before the watch, so it is destroyed after it, and the held
        // subscription goes away while the store still exists.
        test::FollowingFixture fixture;
        fixture.follow(u"UC1"_s);
        // Waits for the close to finish, so the subscription below starts on a database that is
        // already closed.
        test::waitTask(fixture.db->close());
        FollowingWatch<QList<SubscribedChannel>> watch;
        // Both callbacks capture the watch by reference while the watch itself holds the
        // subscription, which ties the two lifetimes together.
        watch.hold(fixture.store->watchSubscriptions([&](const auto& v) { watch.deliver(v); },
                                                     [&](std::exception_ptr e) { watch.fail(std::move(e)); }));
        // The error may arrive later through the event loop, so this polls instead of checking
        // once. After that no value may have been delivered, and the error text must still carry
        // the database_closed code.
        QTRY_VERIFY(watch.error());
        QVERIFY(!watch.value());
        QVERIFY(errorText(watch.error()).contains(u"database_closed"_s));
    }
};

// Q_OBJECT is used in a .cpp file here, so the generated .moc file has to be included after the
// class, as the next line does.
KORVEL_TEST_CLASS(FollowingWorkspaceRulesTest);
#include "tst_following_workspace_rules.moc"
