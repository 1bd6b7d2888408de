/*
 * Checks the two halves of watching a live source: the cadence policy, which turns an observation
 * into a decision, and the metadata probe, which turns an extraction or its failure into an
 * observation. The policy gets a fixed current time, so its deadlines and delays can be compared
 * exactly. The probe gets a coroutine in place of the engine, which returns prepared info or
 * throws. Most cases are table rows, read by the test slot with the same name less its "_data"
 * suffix.
 */
#include "features/ytdlp/domain/ytdlp_error_type.h"
#include "features/ytdlp/domain/ytdlp_exception.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"
#include "features/source_execution/data/ytdlp_live_metadata_probe.h"
#include "features/source_execution/domain/live_watch_cadence_policy.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;
using ObservationKind = LiveProbeObservationKind;
using DecisionKind = LiveWatchDecisionKind;

// These types are used as test data columns, and Qt Test needs them known to the meta-type system.
Q_DECLARE_METATYPE(ObservationKind)
Q_DECLARE_METATYPE(DecisionKind)
Q_DECLARE_METATYPE(YtDlpErrorType)

namespace {

// A fixed instant in place of the system clock; expected times are offsets from it.
const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'700'000'000);

std::optional<QDateTime> at(qint64 secondsFromNow)
{
    return kNow.addSecs(secondsFromNow);
}

// The media id "abc" is also the one handed to the cadence policy below, where it yields a spread
// of 45 seconds.
SourceLiveProbeClaim youtubeClaim()
{
    SourceLiveProbeClaim claim;
    claim.executionId = QStringLiteral("e1");
    claim.platform = VideoPlatform::youtube;
    claim.mediaId = QStringLiteral("abc");
    claim.canonicalUrl = QStringLiteral("https://www.youtube.com/watch?v=abc");
    return claim;
}

} // namespace

class LiveWatchCadenceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The delay depends on the media id: "abc" waits 45 seconds and an empty id 38. The same id
    // has to give the same delay again, so changing how the spread is computed breaks these
    // values.
    void startupGraceUsesTheStableSpread()
    {
        QCOMPARE(LiveWatchCadencePolicy::startupGraceRetryAt(QStringLiteral("abc"), kNow), kNow.addSecs(45));
        QCOMPARE(LiveWatchCadencePolicy::startupGraceRetryAt(QString(), kNow), kNow.addSecs(38));
    }

    void decisions_data()
    {
        QTest::addColumn<ObservationKind>("kind");
        QTest::addColumn<std::optional<QDateTime>>("scheduledStart");
        QTest::addColumn<qint64>("failures");
        QTest::addColumn<qint64>("unchanged");
        QTest::addColumn<std::optional<QDateTime>>("watchDeadline");
        QTest::addColumn<std::optional<QDateTime>>("archiveDeadline");
        QTest::addColumn<std::optional<qint64>>("retryAfter");
        QTest::addColumn<DecisionKind>("decision");
        QTest::addColumn<qint64>("nextInSeconds");
        QTest::addColumn<QString>("reason");
        const std::optional<QDateTime> none;
        const std::optional<qint64> noWait;
        QTest::newRow("live") << ObservationKind::isLive << none << 0ll << 0ll << none << none << noWait << DecisionKind::admitDownload << 0ll << "";
        QTest::newRow("was live") << ObservationKind::wasLive << none << 0ll << 0ll << none << none << noWait << DecisionKind::admitDownload << 0ll << "";
        // The limit is exclusive. A start 86401 seconds away is probed again after six hours,
        // while one exactly 86400 seconds away already falls into the next band and waits one
        // hour.
        QTest::newRow("start in a day and more") << ObservationKind::isUpcoming << at(86401) << 0ll << 0ll << none << none << noWait << DecisionKind::scheduleProbe << 21600ll << "";
        QTest::newRow("start in exactly a day") << ObservationKind::isUpcoming << at(86400) << 0ll << 0ll << none << none << noWait << DecisionKind::scheduleProbe << 3600ll << "";
        // A not-live result that has a start time is paced like an upcoming one: an hour ahead
        // gives a wait of ten minutes.
        QTest::newRow("start in an hour") << ObservationKind::notLive << at(3600) << 0ll << 0ll << none << none << noWait << DecisionKind::scheduleProbe << 600ll << "";
        // From exactly 15 minutes before the start, the wait is the 45-second spread of "abc" and
        // no longer a round interval.
        QTest::newRow("start in exactly 15 min") << ObservationKind::isUpcoming << at(900) << 0ll << 0ll << none << none << noWait << DecisionKind::scheduleProbe << 45ll << "";
        // The watch deadline is now, yet probing goes on because a start time is known. The same
        // deadline without a start ends the watch in a later row.
        QTest::newRow("start passed") << ObservationKind::isUpcoming << at(-60) << 0ll << 0ll << at(0) << none << noWait << DecisionKind::scheduleProbe << 45ll << "";
        // Without a start time the wait depends on how many probes brought no change: 15 minutes
        // up to the third, an hour from the fourth.
        QTest::newRow("no start, third unchanged") << ObservationKind::isUpcoming << none << 0ll << 3ll << none << none << noWait << DecisionKind::scheduleProbe << 900ll << "";
        QTest::newRow("no start, fourth unchanged") << ObservationKind::notLive << none << 0ll << 4ll << none << none << noWait << DecisionKind::scheduleProbe << 3600ll << "";
        // A deadline equal to the current time already counts as expired; the archive deadline
        // below follows the same rule.
        QTest::newRow("no start, watch deadline now") << ObservationKind::isUpcoming << none << 0ll << 1ll << at(0) << none << noWait << DecisionKind::needsAttention << 0ll << "watch_window_expired";
        QTest::newRow("post live") << ObservationKind::postLive << none << 0ll << 0ll << none << none << noWait << DecisionKind::scheduleProbe << 300ll << "";
        QTest::newRow("post live at archive deadline") << ObservationKind::postLive << none << 0ll << 0ll << none << at(0) << noWait << DecisionKind::missed << 0ll << "archive_window_expired";
        QTest::newRow("sign-in needed") << ObservationKind::authenticationRequired << none << 0ll << 0ll << none << none << noWait << DecisionKind::needsAttention << 0ll << "authentication_required";
        QTest::newRow("gone") << ObservationKind::unavailable << none << 0ll << 0ll << none << none << noWait << DecisionKind::needsAttention << 0ll << "source_unavailable";
        // The wait starts at one minute and doubles with each failure. Zero is treated as the
        // first failure, so it gives 60 seconds and not half of that.
        QTest::newRow("zero failures count as one") << ObservationKind::transientFailure << none << 0ll << 0ll << none << none << noWait << DecisionKind::scheduleProbe << 60ll << "";
        // Nine failures double the minute eight times: 256 minutes, or 15360 seconds, still below
        // the cap of 21600.
        QTest::newRow("9th failure") << ObservationKind::transientFailure << none << 9ll << 0ll << none << none << noWait << DecisionKind::scheduleProbe << 256ll * 60 << "";
        // The tenth would give 512 minutes, or 30720 seconds, so the six-hour cap applies. The row
        // with 25 failures checks that a much larger count stays at the cap.
        QTest::newRow("10th failure") << ObservationKind::rateLimited << none << 10ll << 0ll << none << none << noWait << DecisionKind::scheduleProbe << 21600ll << "";
        QTest::newRow("25th failure") << ObservationKind::rateLimited << none << 25ll << 0ll << none << none << noWait << DecisionKind::scheduleProbe << 21600ll << "";
        // The cap also limits a wait the site asks for: 25200 seconds become 21600.
        QTest::newRow("asked 7 h") << ObservationKind::rateLimited << none << 1ll << 0ll << none << none << std::optional<qint64>(7 * 3600) << DecisionKind::scheduleProbe << 21600ll << "";
        // The longer of the two waits wins. Three failures give 60 * 4 = 240 seconds, so the 30
        // seconds asked for do not shorten it.
        QTest::newRow("asked 30 s, 3 failures") << ObservationKind::transientFailure << none << 3ll << 0ll << none << none << std::optional<qint64>(30) << DecisionKind::scheduleProbe << 240ll << "";
    }
    void decisions()
    {
        QFETCH(ObservationKind, kind);
        QFETCH(std::optional<QDateTime>, scheduledStart);
        QFETCH(qint64, failures);
        QFETCH(qint64, unchanged);
        QFETCH(std::optional<QDateTime>, watchDeadline);
        QFETCH(std::optional<QDateTime>, archiveDeadline);
        QFETCH(std::optional<qint64>, retryAfter);
        QFETCH(DecisionKind, decision);
        QFETCH(qint64, nextInSeconds);
        QFETCH(QString, reason);
        LiveProbeObservation observation = LiveProbeObservation::of(kind, scheduledStart);
        if (retryAfter)
            observation.retryAfter = std::chrono::seconds(*retryAfter);
        const LiveWatchDecision made = LiveWatchCadencePolicy::decide(archiveDeadline, QStringLiteral("abc"), failures,
                                                                      kNow, observation, unchanged, watchDeadline);
        QCOMPARE(made.kind, decision);
        // Decisions that schedule nothing must leave the next probe time empty, so the 0 in their
        // rows is a filler and does not mean "now".
        QCOMPARE(made.nextProbeAt, decision == DecisionKind::scheduleProbe ? at(nextInSeconds) : std::nullopt);
        // A missing reason is read as an empty string, which lets rows without a reason use "".
        QCOMPARE(made.reason.value_or(QString()), reason);
    }

    void extractionsBecomeObservations_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<std::optional<QString>>("availability");
        QTest::addColumn<std::optional<QString>>("liveStatus");
        QTest::addColumn<bool>("isLive");
        QTest::addColumn<ObservationKind>("expected");
        const std::optional<QString> none;
        // Wraps the literal in the exact column type. Streamed directly, a C string would enter
        // the row as a plain QString, which does not match an optional column.
        const auto text = [](const char* s) { return std::optional<QString>(QString::fromUtf8(s)); };
        // The id is checked first: a live status and a set flag do not help if the extracted media
        // is not the claimed one. A blank id in the next row fares the same.
        QTest::newRow("other id") << "xyz" << none << text("is_live") << true << ObservationKind::unavailable;
        QTest::newRow("no id") << " " << none << text("is_live") << true << ObservationKind::unavailable;
        // Availability is trimmed and compared without regard to case, and it outranks the live
        // status.
        QTest::newRow("needs auth in capitals") << "abc" << text(" NEEDS_AUTH") << text("is_live") << true << ObservationKind::authenticationRequired;
        QTest::newRow("removed") << "abc" << text("removed") << none << false << ObservationKind::unavailable;
        QTest::newRow("upcoming in capitals") << "abc" << text("public") << text("IS_UPCOMING") << false << ObservationKind::isUpcoming;
        QTest::newRow("post live") << "abc" << none << text("post_live") << false << ObservationKind::postLive;
        QTest::newRow("was live") << "abc" << none << text("was_live") << false << ObservationKind::wasLive;
        // The flag decides only if there is no status text. The next row sets the flag beside
        // "not_live", and the status wins.
        QTest::newRow("no status, live flag") << "abc" << none << none << true << ObservationKind::isLive;
        QTest::newRow("not live despite the flag") << "abc" << none << text("not_live") << true << ObservationKind::notLive;
        QTest::newRow("unknown status") << "abc" << none << text("premiere") << false << ObservationKind::notLive;
    }
    void extractionsBecomeObservations()
    {
        QFETCH(QString, id);
        QFETCH(std::optional<QString>, availability);
        QFETCH(std::optional<QString>, liveStatus);
        QFETCH(bool, isLive);
        QFETCH(ObservationKind, expected);
        YtDlpVideoInfo info;
        info.id = id;
        info.availability = availability;
        info.liveStatus = liveStatus;
        info.isLive = isLive;
        info.releaseTimestamp = kNow.addSecs(600);
        QStringList urls;
        // The lambda is a coroutine, so its captures live in the closure and not in the coroutine
        // frame. The closure must outlive the task, which holds here because the probe stays in
        // scope until waitTask returns.
        const YtDlpLiveMetadataProbe probe([&urls, info](QString url, int timeout) -> QCoro::Task<YtDlpVideoInfo> {
            urls << url + QLatin1Char('@') + QString::number(timeout);
            co_return info;
        });
        const LiveProbeObservation observation = waitTask(probe.probe(youtubeClaim()));
        QCOMPARE(observation.kind, expected);
        // One list comparison proves three things: a single extraction, the claim's URL passed on
        // unchanged, and a timeout of 45 seconds.
        QCOMPARE(urls, QStringList{"https://www.youtube.com/watch?v=abc@45"});
        // Leaves out the start time check for the two rows with a wrong or blank id, the only ones
        // that are unavailable with no availability text. The "removed" row is still checked, so
        // an unavailable result may carry a start time.
        if (expected != ObservationKind::unavailable || availability)
            QCOMPARE(observation.scheduledStartAt, std::optional(kNow.addSecs(600)));
    }

    // Another platform is turned down before any extraction. The flag proves this, since the
    // unavailable result alone could also come from the empty info returned here.
    void otherSitesAreNotProbed()
    {
        bool extracted = false;
        const YtDlpLiveMetadataProbe probe([&extracted](QString, int) -> QCoro::Task<YtDlpVideoInfo> {
            extracted = true;
            co_return YtDlpVideoInfo{};
        });
        SourceLiveProbeClaim claim = youtubeClaim();
        claim.platform = VideoPlatform::tiktok;
        QCOMPARE(waitTask(probe.probe(claim)).kind, ObservationKind::unavailable);
        QVERIFY(!extracted);
    }

    void failuresBecomeObservations_data()
    {
        QTest::addColumn<YtDlpErrorType>("type");
        QTest::addColumn<QVariantMap>("metadata");
        QTest::addColumn<ObservationKind>("expected");
        QTest::addColumn<std::optional<qint64>>("retryAfter");
        const std::optional<qint64> none;
        QTest::newRow("login") << YtDlpErrorType::loginRequired << QVariantMap{} << ObservationKind::authenticationRequired << none;
        QTest::newRow("age") << YtDlpErrorType::ageRestricted << QVariantMap{} << ObservationKind::authenticationRequired << none;
        QTest::newRow("geo") << YtDlpErrorType::geoRestricted << QVariantMap{} << ObservationKind::unavailable << none;
        // A bot wall is handled as rate limiting, so by the cadence rows above it is retried with
        // growing waits and does not ask for a sign-in.
        QTest::newRow("bot wall") << YtDlpErrorType::botWall << QVariantMap{} << ObservationKind::rateLimited << none;
        QTest::newRow("offline") << YtDlpErrorType::networkOffline << QVariantMap{} << ObservationKind::transientFailure << none;
        QTest::newRow("disk full") << YtDlpErrorType::diskFull << QVariantMap{} << ObservationKind::transientFailure << none;
        // A zero is not taken as a wait, and the search moves on to the next metadata key. There
        // 12.6 is rounded to 13 whole seconds.
        QTest::newRow("zero then a real")
            << YtDlpErrorType::rateLimited
            << QVariantMap{{QStringLiteral("retryAfterSeconds"), 0}, {QStringLiteral("retry_after"), 12.6}}
            << ObservationKind::rateLimited << std::optional<qint64>(13);
        QTest::newRow("text")
            << YtDlpErrorType::rateLimited << QVariantMap{{QStringLiteral("retry_after"), QStringLiteral("90")}}
            << ObservationKind::rateLimited << std::optional<qint64>(90);
        // Text that is not a number leaves the wait empty, but the failure still counts as rate
        // limiting.
        QTest::newRow("no number")
            << YtDlpErrorType::rateLimited << QVariantMap{{QStringLiteral("retryAfter"), QStringLiteral("soon")}}
            << ObservationKind::rateLimited << none;
    }
    void failuresBecomeObservations()
    {
        QFETCH(YtDlpErrorType, type);
        QFETCH(QVariantMap, metadata);
        QFETCH(ObservationKind, expected);
        QFETCH(std::optional<qint64>, retryAfter);
        const YtDlpLiveMetadataProbe probe([type, metadata](QString, int) -> QCoro::Task<YtDlpVideoInfo> {
            throw YtDlpException(type, QStringLiteral("refused"), metadata);
            // Never reached, but a co_return is what makes this lambda a coroutine. The exception
            // is therefore raised when the task is awaited, as with a real extraction, and not by
            // the call itself.
            co_return YtDlpVideoInfo{};
        });
        const LiveProbeObservation observation = waitTask(probe.probe(youtubeClaim()));
        QCOMPARE(observation.kind, expected);
        // Presence is compared first. QCOMPARE leaves the test on a mismatch, so the count below
        // is read only when the observation has one.
        QCOMPARE(observation.retryAfter.has_value(), retryAfter.has_value());
        if (retryAfter)
            QCOMPARE(observation.retryAfter->count(), *retryAfter);
    }

    // An exception of a type other than YtDlpException must not escape either. The expected
    // observation is built from the kind alone, without a start time or a requested wait.
    void anyOtherErrorIsTransient()
    {
        const YtDlpLiveMetadataProbe probe([](QString, int) -> QCoro::Task<YtDlpVideoInfo> {
            throw std::runtime_error("pipe closed");
            co_return YtDlpVideoInfo{};
        });
        QCOMPARE(waitTask(probe.probe(youtubeClaim())), LiveProbeObservation::of(ObservationKind::transientFailure));
    }
};

KORVEL_TEST_CLASS(LiveWatchCadenceTest);
#include "tst_live_watch_cadence.moc"
