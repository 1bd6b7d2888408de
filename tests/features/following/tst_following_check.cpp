/*
 * Runs the channel subscription repository through following and checking sources, with scripted
 * listings in the loaders' place and a clock and timers held by the fixture. A test scripts the
 * pages of a URL, follows the source, runs a check, and then compares both the returned result and
 * the stored row. The stored latest video id acts as the cursor that a later listing is measured
 * against, so a test has to fix the cursor and the pages before it checks. Next check times are
 * compared to the second, which works because the fixture's time does not run on by itself.
 */
#include "following_fixture.h"

#include "core/errors/app_exception.h"
#include "features/extraction/domain/extraction/gallery_dl_records.h"
#include "support/missing_port.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
const QString kCheckedChannelUrl = QStringLiteral("https://www.youtube.com/@chan");

// The list is captured by value, so the returned function can be called after the argument is
// gone. A nonzero start counts from one and includes end: for 16 and 100, from is 15 and the slice
// is v15 to v99 of a hundred entries. QList::mid clips a range that passes the end and returns an
// empty list when it starts beyond it, so short lists need no case of their own.
std::function<Result<ChannelListing>(int, int)> pagesOf(QList<PlaylistVideo> all)
{
    return [all](int start, int end) {
        // The first page starts at 0, the deeper one at 16: both continue the same list.
        const int from = start == 0 ? 0 : start - 1;
        return Result<ChannelListing>::success(listingOf(all.mid(from, end - from)));
    };
}

// The id is the key the tests use to read the stored row back, and the page URL has to equal the
// key under which the pages are scripted, or the listing is not found.
ChannelInfo youtubeChannel()
{
    ChannelInfo info;
    info.id = QStringLiteral("UC1");
    info.title = QStringLiteral("Chan");
    info.webpageUrl = kCheckedChannelUrl;
    return info;
}
} // namespace

class FollowingCheckTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init and cleanup around each test function and each data row, so no row
    // inherits a cursor, a failure count or a call count from the one before.
    void init() { m_f = std::make_unique<FollowingFixture>(); }
    void cleanup() { m_f.reset(); }

    // Following twice has to succeed both times but load metadata once: the second call finds the
    // source already there. The newest entry, v0, becomes the cursor.
    void followStoresABaselineOnce()
    {
        m_f->listings->pages[kCheckedChannelUrl] = pagesOf(listedEntries(3));
        QVERIFY(waitTask(m_f->repository->subscribe(youtubeChannel())).isSuccess());
        QVERIFY(waitTask(m_f->repository->subscribe(youtubeChannel())).isSuccess());
        QCOMPARE(m_f->listings->metadataCalls, 1);
        const SubscribedChannel source = m_f->source(QStringLiteral("UC1"));
        QCOMPARE(source.latestVideoId, std::optional(QStringLiteral("v0")));
        QCOMPARE(source.nextCheckAt, std::optional(m_f->now().addSecs(3600)));
        // All three baseline entries are stored as seen, so what a channel had before it was
        // followed does not show up as unread.
        QCOMPARE(m_f->integer(QStringLiteral("SELECT COUNT(*) FROM subscription_discovered_items WHERE read_state = 'seen'")), 3);
    }

    // A channel that was listed and found empty stores a marker as its cursor. That differs from
    // having no cursor, which means that no baseline was read, and the two lead to different
    // counts at the next check.
    void anEmptyBaselineUnderTheManualSchedule()
    {
        waitTask(m_f->store->setScanSchedule(SubscriptionScanSchedule::manual));
        m_f->listings->pages[kCheckedChannelUrl] = pagesOf({});
        QVERIFY(waitTask(m_f->repository->subscribe(youtubeChannel())).isSuccess());
        const SubscribedChannel source = m_f->source(QStringLiteral("UC1"));
        QCOMPARE(source.latestVideoId, std::optional(kEmptyChannelBaseline));
        QCOMPARE(source.latestVideoTitle, std::optional(QString()));
        // Following writes a next check an hour ahead even under the manual schedule, unlike a
        // failed manual check, which leaves no next time.
        QCOMPARE(source.nextCheckAt, std::optional(m_f->now().addSecs(3600)));
    }

    // The listing succeeds but carries only spaces where an identity is expected. Blank has to
    // count as absent, so the follow itself fails rather than storing a source that cannot be
    // identified.
    void aTikTokCreatorNeedsAnIdentity()
    {
        const QString url = QStringLiteral("https://www.tiktok.com/@a");
        m_f->listings->pages[url] = [](int, int) {
            ChannelListing listing = listingOf({}, QStringLiteral("  "));
            return Result<ChannelListing>::success(listing);
        };
        ChannelInfo info = youtubeChannel();
        info.webpageUrl = url;
        const Result<bool> followed = waitTask(m_f->repository->subscribe(info));
        QVERIFY(errorText(followed.exceptionOrNull()).contains(QStringLiteral("TikTok creator identity could not be resolved")));
        // The refusal comes before anything is kept, so no half-made source is left behind.
        QCOMPARE(m_f->integer(QStringLiteral("SELECT COUNT(*) FROM subscribed_channels")), 0);
    }

    void aFailedBaselineCountsByTheFollowTime()
    {
        // No pages are scripted yet, so the baseline cannot be read. The follow still succeeds and
        // leaves the cursor unset, which the next line confirms.
        QVERIFY(waitTask(m_f->repository->subscribe(youtubeChannel())).isSuccess());
        QVERIFY(!m_f->source(QStringLiteral("UC1")).latestVideoId);
        // Entry i is dated i days before the follow day; -1 is tomorrow.
        m_f->listings->pages[kCheckedChannelUrl] = pagesOf(listedEntries(3, QStringLiteral("v"), -1));
        const Result<SubscriptionCheckResult> checked =
            waitTask(m_f->repository->checkChannel(QStringLiteral("UC1"), SubscriptionScanSchedule::hourly));
        // With no cursor to compare ids with, the dates decide. The three entries fall on
        // tomorrow, the follow day and the day before, and just one of them counts as new.
        QCOMPARE(checked.dataOrThrow().newItemCount, 1);
    }

    // Each row gives the stored cursor, the length of the channel's list, the expected number of
    // new items and the expected warning code, empty for none.
    void cursorsDecideWhatIsNew_data()
    {
        QTest::addColumn<QString>("cursor");
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("fresh");
        QTest::addColumn<QString>("warning");
        // Entries run from newest to oldest, so those ahead of the cursor are new: with v2 stored,
        // v0 and v1 make 2.
        QTest::newRow("cursor on the first page") << "v2" << 5 << 2 << "";
        QTest::newRow("empty baseline, short list") << kEmptyChannelBaseline << 3 << 3 << "";
        // Fifteen entries fill the first page, so older ones might exist beyond it. The count may
        // then be incomplete and the warning says so, whereas three entries on the same page prove
        // that the list has ended.
        QTest::newRow("empty baseline, full page") << kEmptyChannelBaseline << 15 << 15 << "bounded_cursor_miss";
        // v40 lies past the fifteen entries of the first page, so the check must go on to the
        // deeper one. Entries v0 to v39 come before it, which makes 40.
        QTest::newRow("cursor on the deeper page") << "v40" << 100 << 40 << "";
        // When neither page holds the cursor, the count falls back to the 15 entries of the first
        // page instead of reporting all 100 as new.
        QTest::newRow("cursor nowhere") << "gone" << 100 << 15 << "bounded_cursor_miss";
    }
    void cursorsDecideWhatIsNew()
    {
        QFETCH(QString, cursor);
        QFETCH(int, listed);
        QFETCH(int, fresh);
        QFETCH(QString, warning);
        m_f->follow(QStringLiteral("UC1"), cursor, kCheckedChannelUrl);
        // The setting's key ends in the channel id, so it has to change together with the id
        // followed above.
        m_f->exec(QStringLiteral("INSERT INTO app_settings (key, value) VALUES ('subscription_published_date_backfill_UC1', '1')"));
        m_f->listings->pages[kCheckedChannelUrl] = pagesOf(listedEntries(listed));
        const Result<SubscriptionCheckResult> checked =
            waitTask(m_f->repository->checkChannel(QStringLiteral("UC1"), SubscriptionScanSchedule::hourly));
        QCOMPARE(checked.dataOrThrow().newItemCount, fresh);
        const SubscribedChannel source = m_f->source(QStringLiteral("UC1"));
        // The cursor moves to v0 in every row, also when the old one was not found, so a miss is
        // not repeated against the same lost id.
        QCOMPARE(source.latestVideoId, std::optional(QStringLiteral("v0")));
        // The warning is stored in the error code column although the check succeeded. A missing
        // code reads as an empty string here to match the rows without a warning.
        QCOMPARE(source.lastCheckErrorCode.value_or(QString()), warning);
        QCOMPARE(source.nextCheckAt, std::optional(m_f->now().addSecs(3600)));
    }

    // An empty answer gives no newer id to store, so v7 has to stay; dropping it would lose the
    // point from which new uploads are counted. The check still counts as a success and clears the
    // earlier warning.
    void anEmptyListingKeepsTheCursor()
    {
        m_f->follow(QStringLiteral("UC1"), QStringLiteral("v7"), kCheckedChannelUrl);
        m_f->exec(QStringLiteral("UPDATE subscribed_channels SET last_check_error_code = 'bounded_cursor_miss'"));
        m_f->listings->pages[kCheckedChannelUrl] = pagesOf({});
        QCOMPARE(waitTask(m_f->repository->checkChannel(QStringLiteral("UC1"), SubscriptionScanSchedule::hourly)).dataOrThrow().newItemCount, 0);
        const SubscribedChannel source = m_f->source(QStringLiteral("UC1"));
        QCOMPARE(source.latestVideoId, std::optional(QStringLiteral("v7")));
        QVERIFY(!source.lastCheckErrorCode);
    }

    // The failure column picks the error in the test below: 0 is a network error, 1 a validation
    // error, and any other value a plain exception. A negative nextInHours means that no next
    // check is set.
    void failuresBackOff_data()
    {
        QTest::addColumn<int>("failuresBefore");
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("nextInHours");
        QTest::newRow("first, network") << 0 << "hourly" << 0 << "network" << 1;
        QTest::newRow("second, invalid") << 1 << "hourly" << 1 << "invalid_subscription" << 3;
        QTest::newRow("third, other") << 2 << "hourly" << 2 << "source_check_failed" << 6;
        // On the hourly schedule the wait grows with the failures in a row: 1, 3, 6 and then 12
        // hours.
        QTest::newRow("fourth") << 3 << "hourly" << 2 << "source_check_failed" << 12;
        // The first failure would allow a retry after one hour, but a daily source waits its full
        // 24, so backing off does not make it check more often than its schedule.
        QTest::newRow("daily keeps its day") << 0 << "daily" << 2 << "source_check_failed" << 24;
        QTest::newRow("manual") << 0 << "manual" << 2 << "source_check_failed" << -1;
    }
    void failuresBackOff()
    {
        QFETCH(int, failuresBefore);
        QFETCH(QString, schedule);
        QFETCH(int, failure);
        QFETCH(QString, code);
        QFETCH(int, nextInHours);
        m_f->follow(QStringLiteral("UC1"), QStringLiteral("v0"), kCheckedChannelUrl);
        m_f->exec(QStringLiteral("UPDATE subscribed_channels SET consecutive_failure_count = ?1"), {failuresBefore});
        // The row's number is captured by value because the fixture keeps this function and calls
        // it later, during the check.
        m_f->listings->pages[kCheckedChannelUrl] = [failure](int, int) {
            if (failure == 0)
                return Result<ChannelListing>::failure(AppException::network(QStringLiteral("Channel info request timed out after 60s")));
            if (failure == 1)
                return Result<ChannelListing>::failure(AppException::validation(QStringLiteral("bad")));
            return Result<ChannelListing>::failure(PlainException(QStringLiteral("boom")));
        };
        QVERIFY(waitTask(m_f->repository->checkChannel(QStringLiteral("UC1"), parseScanSchedule(schedule))).isFailure());
        const SubscribedChannel source = m_f->source(QStringLiteral("UC1"));
        QCOMPARE(source.lastCheckErrorCode, std::optional(code));
        // The count is set directly in the database beforehand, so a row for the fourth failure
        // needs one check instead of four.
        QCOMPARE(source.consecutiveFailureCount, failuresBefore + 1);
        QCOMPARE(source.nextCheckAt, nextInHours < 0 ? std::nullopt : std::optional(m_f->now().addSecs(nextInHours * 3600)));
    }

    // Instagram sources are listed through their own loader, so the failure is scripted there and
    // not in pages. The sign-in error has to keep a code of its own instead of the general
    // source_check_failed.
    void aSignInWallStopsAnInstagramSource()
    {
        const QString url = QStringLiteral("https://www.instagram.com/someone/");
        m_f->follow(QStringLiteral("instagram:1"), QStringLiteral("p0"), url);
        m_f->listings->instagram = [](int, int) {
            return Result<InstagramProfilePage>::failure(GalleryDlException(GalleryDlErrorType::loginRequired, QStringLiteral("login")));
        };
        QVERIFY(waitTask(m_f->repository->checkChannel(QStringLiteral("instagram:1"), SubscriptionScanSchedule::hourly)).isFailure());
        QCOMPARE(m_f->source(QStringLiteral("instagram:1")).lastCheckErrorCode, std::optional(QStringLiteral("authentication_required")));
    }

    void oneCheckPerSourceAtATime()
    {
        m_f->follow(QStringLiteral("UC1"), QStringLiteral("v1"), kCheckedChannelUrl);
        m_f->listings->pages[kCheckedChannelUrl] = pagesOf(listedEntries(3));
        // The latch keeps the first check waiting inside the listing call, which makes the overlap
        // certain instead of a matter of timing.
        m_f->listings->hold = std::make_shared<Latch>();
        std::optional<Result<SubscriptionCheckResult>> first;
        // The lambda is a named object because the coroutine reaches its captures through it. A
        // temporary lambda would be gone by the time the coroutine resumes.
        auto runningBody = [&]() -> QCoro::Task<> {
            first = co_await m_f->repository->checkChannel(QStringLiteral("UC1"), SubscriptionScanSchedule::hourly);
        };
        auto running = runningBody();
        QTRY_VERIFY(m_f->repository->isChecking(QStringLiteral("UC1")));
        // The overlapping check succeeds with 0 items rather than waiting or failing. Waiting
        // would hang here, since the latch opens only after this line.
        QCOMPARE(waitTask(m_f->repository->checkChannel(QStringLiteral("UC1"), SubscriptionScanSchedule::hourly)).dataOrThrow().newItemCount, 0);
        m_f->listings->hold->open();
        QTRY_VERIFY(first.has_value());
        QCOMPARE(first->dataOrThrow().newItemCount, 1);
        // One listing call for two checks shows that the second one stopped before the loader.
        QCOMPARE(m_f->listings->calls.value(kCheckedChannelUrl), 1);
        QVERIFY(!m_f->repository->isChecking(QStringLiteral("UC1")));
    }

    // A direct check of a paused source reports success with 0 items, makes no listing call and
    // leaves the last check time unset, so nothing looks as if a check had run.
    void aPausedSourceIsLeftAlone()
    {
        m_f->follow(QStringLiteral("UC1"), QStringLiteral("v1"), kCheckedChannelUrl);
        waitTask(m_f->store->setPaused(QStringLiteral("UC1"), true));
        QCOMPARE(waitTask(m_f->repository->checkChannel(QStringLiteral("UC1"), SubscriptionScanSchedule::hourly)).dataOrThrow().newItemCount, 0);
        QCOMPARE(m_f->listings->calls.value(kCheckedChannelUrl), 0);
        QVERIFY(!m_f->source(QStringLiteral("UC1")).lastChecked);
    }

    void checkAllGoesInPairsAndReportsFailures()
    {
        for (int i = 0; i < 5; ++i) {
            const QString url = kCheckedChannelUrl + QString::number(i);
            m_f->follow(QStringLiteral("UC%1").arg(i), QStringLiteral("v1"), url);
            // The third source fails, in the middle of the run, so the test also shows that the
            // pairs after a failure still go ahead. The explicit std::function gives both branches
            // of the conditional the same type.
            m_f->listings->pages[url] = i == 2 ? std::function<Result<ChannelListing>(int, int)>([](int, int) {
                return Result<ChannelListing>::failure(PlainException(QStringLiteral("boom")));
            })
                                               : pagesOf(listedEntries(2));
        }
        std::optional<Result<int>> result;
        auto runningBody = [&]() -> QCoro::Task<> { result = co_await m_f->repository->checkAllChannelsForNewVideos(); };
        auto running = runningBody();
        // Five sources make groups of 2, 2 and 1 with two pauses between them. The call map has
        // one key per URL, so its size is 2 at the first pause and 4 at the second; no pause
        // follows the last source.
        for (int pause = 0; pause < 2; ++pause) {
            QTRY_COMPARE(m_f->timers->pendingCount(), size_t(1));
            QCOMPARE(m_f->listings->calls.size(), 2 * (pause + 1));
            m_f->timers->advance(std::chrono::milliseconds(500));
        }
        QTRY_VERIFY(result.has_value());
        // The whole run is reported as a failure with a count, even though four of the five
        // sources were checked.
        QVERIFY(errorText(result->exceptionOrNull()).endsWith(QStringLiteral(": Failed to check 1 of 5 followed sources")));
        // The four others each have v1 as cursor and list v0 and v1, so each adds one unread item.
        QCOMPARE(m_f->integer(QStringLiteral("SELECT COUNT(*) FROM subscription_discovered_items WHERE read_state = 'unread'")), 4);
    }

    void aMissingCollaboratorIsNamed_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("range") << "channel range loader";
        QTest::newRow("metadata") << "channel metadata loader";
        QTest::newRow("instagram") << "Instagram page loader";
        QTest::newRow("store") << "local data source";
        QTest::newRow("clock") << "clock";
        QTest::newRow("timers") << "timers";
    }
    // The row's text does two jobs: it selects the collaborator left out and it is the name
    // expected in the message. A row whose text matches none of the conditions would leave nothing
    // out.
    void aMissingCollaboratorIsNamed()
    {
        QFETCH(QString, missing);
        ChannelSubscriptionRepositoryImpl::Collaborators c;
        if (missing != QLatin1String("channel range loader"))
            c.channelRangeLoader = m_f->listings;
        if (missing != QLatin1String("channel metadata loader"))
            c.channelMetadata = m_f->listings;
        if (missing != QLatin1String("Instagram page loader"))
            c.instagramPageLoader = m_f->listings;
        if (missing != QLatin1String("local data source"))
            c.localDataSource = m_f->store;
        if (missing != QLatin1String("clock"))
            c.clock = m_f->clock;
        if (missing != QLatin1String("timers"))
            c.timers = m_f->timers;
        // The collaborators are moved into the repository, so this function can be called just
        // once per row.
        const QString message = missingPortMessage([&c] { ChannelSubscriptionRepositoryImpl repository(std::move(c)); });
        QVERIFY2(namesMissingPort(message, missing), qPrintable(message));
    }

private:
    std::unique_ptr<FollowingFixture> m_f;
};

KORVEL_TEST_CLASS(FollowingCheckTest);
#include "tst_following_check.moc"
