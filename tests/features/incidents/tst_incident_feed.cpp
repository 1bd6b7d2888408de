/*
 * Tests when the incident feed is fetched, and what each kind of answer does to the shown state
 * and the cached copy. A helper wires the notifier to a fake route, a memory store and manual
 * time, so a fetch finishes only when the test moves the timers on. Most tests set an answer,
 * refresh, and then compare the fetch count, the route's served reports, the incidents and the
 * cache. The cached text has the same shape as a good answer, so one JSON value serves for both.
 */
#include "core/errors/app_exception.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "features/incidents/data/incident_feed_notifier.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// One incident and one advice, so a size of 1 in either list means that this feed was read.
const Json kFeed{{"incidents", Json::array({Json{{"id", "i1"}, {"site", "youtube"}, {"error_code", "botWall"}}})},
                 {"advice", Json::array({Json{{"platform", "windows"}, {"error_code", "sslError"},
                                              {"advice_id", "sslError"}}})}};

// A backend whose feed answer the test sets; each fetch takes one second of
// the manual timers.
struct Feed {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Instant(std::chrono::seconds(1'765'000'000)));
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<PreferenceStore> preferences =
        waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
    std::function<Result<Json>()> answer = [] { return Result<Json>::success(kFeed); };
    int fetches = 0;
    QList<bool> served;
    std::unique_ptr<IncidentFeedNotifier> notifier;

    // The route the notifier fetches through: it counts the fetches and
    // keeps what the backend was found to serve.
    class Route final : public IncidentFeedRoute {
    public:
        explicit Route(Feed& feed)
            : m_feed(feed)
        {
        }
        QCoro::Task<Result<Json>> fetch() override
        {
            // The fetch is counted as it starts, before the delay. The answer is asked for only
            // after the second has passed, so it is whatever the test has set by then.
            Feed& feed = m_feed;
            ++feed.fetches;
            auto waiting = feed.timers->delay(std::chrono::seconds(1));
            co_await std::move(waiting);
            co_return feed.answer();
        }
        void answered(bool served) override { m_feed.served.append(served); }

    private:
        Feed& m_feed;
    };

    explicit Feed(std::optional<QString> cached = std::nullopt)
    {
        // The cache has to be written before the notifier is made, because the notifier shows the
        // cached feed from its construction on.
        if (cached)
            waitTask(preferences->setString(QString::fromLatin1(IncidentFeedNotifier::cacheKey), *cached));
        notifier = std::make_unique<IncidentFeedNotifier>(std::make_shared<Route>(*this), preferences, clock);
    }

    void refresh(bool force = false)
    {
        // The order matters: start the fetch, move the timers, then wait. Waiting first would not
        // end, since manual time stands still until it is advanced.
        auto task = notifier->refresh(force);
        timers->advance(std::chrono::seconds(1));
        waitTask(std::move(task));
    }
};

} // namespace

class IncidentFeedTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void unforcedRefreshesWaitFiveMinutes_data()
    {
        QTest::addColumn<int>("apart");
        QTest::addColumn<int>("fetches");
        // The limit includes its end: 299 seconds after the first refresh nothing is fetched, and
        // at 300 the feed is fetched again.
        QTest::newRow("299 s") << 299 << 1;
        QTest::newRow("300 s") << 300 << 2;
    }

    void unforcedRefreshesWaitFiveMinutes()
    {
        QFETCH(int, apart);
        QFETCH(int, fetches);
        Feed f;
        f.refresh();
        QCOMPARE(f.notifier->state().incidents.size(), 1);
        QCOMPARE(f.notifier->advice().size(), 1);
        QCOMPARE(f.served, QList<bool>{true});
        QVERIFY(f.preferences->getString(QString::fromLatin1(IncidentFeedNotifier::cacheKey)));
        f.clock->advance(std::chrono::seconds(apart));
        f.refresh();
        QCOMPARE(f.fetches, fetches);
        // Comes right after the previous refresh and still fetches, so force skips the wait.
        f.refresh(true);
        QCOMPARE(f.fetches, fetches + 1);
    }

    void aFailedFetchIsRetriedAtOnce()
    {
        Feed f;
        // A timeout says nothing about whether the backend has the route, so no served report is
        // expected. It does not start the five minute wait either: the second refresh fetches with
        // no time added in between.
        f.answer = [] { return Result<Json>::failure(AppException::network(u"timeout"_s)); };
        f.refresh();
        QVERIFY(f.served.isEmpty());
        f.answer = [] { return Result<Json>::success(kFeed); };
        f.refresh();
        QCOMPARE(f.fetches, 2);
        QCOMPARE(f.notifier->state().incidents.size(), 1);
    }

    void aForcedRefreshJoinsTheRunningFetch()
    {
        Feed f;
        auto first = f.notifier->refresh();
        // Started while the first fetch still waits on its timer. Even a forced refresh shares
        // that fetch, and both tasks end with it.
        auto second = f.notifier->refresh(true);
        f.timers->advance(std::chrono::seconds(1));
        waitTask(std::move(first));
        waitTask(std::move(second));
        QCOMPARE(f.fetches, 1);
    }

    void theCacheIsShownFromTheStart()
    {
        Feed good(QString::fromStdString(kFeed.dump()));
        QCOMPARE(good.notifier->state().incidents.size(), 1);
        QCOMPARE(good.notifier->advice().size(), 1);
        // A broken cache leaves both lists empty and does no lasting harm, since the next good
        // answer fills them.
        Feed bad(u"{not json"_s);
        QVERIFY(bad.notifier->state().incidents.isEmpty());
        QVERIFY(bad.notifier->advice().isEmpty());
        bad.refresh();
        QCOMPARE(bad.notifier->state().incidents.size(), 1);
    }

    void aMissingRouteSilencesTheFeed()
    {
        Feed f(QString::fromStdString(kFeed.dump()));
        // This failure carries status 404 and the code NOT_FOUND, and is treated differently from
        // a timeout. The route is reported as not served, the incidents and the cache are cleared,
        // and a second refresh straight after does not fetch.
        f.answer = [] { return Result<Json>::failure(AppException::network(u"Not found"_s, 404, Json("NOT_FOUND"))); };
        f.refresh();
        QCOMPARE(f.served, QList<bool>{false});
        QVERIFY(f.notifier->state().incidents.isEmpty());
        QVERIFY(!f.preferences->getString(QString::fromLatin1(IncidentFeedNotifier::cacheKey)));
        f.refresh();
        QCOMPARE(f.fetches, 1);
    }

    void anUnreadableAnswerStillSaysTheRouteIsServed()
    {
        Feed f(QString::fromStdString(kFeed.dump()));
        // The request succeeds but the content cannot be used. The route therefore counts as
        // served, while the earlier incidents and the cached text stay exactly as they were.
        f.answer = [] { return Result<Json>::success(Json{{"incidents", "not a list"}}); };
        f.refresh();
        QCOMPARE(f.served, QList<bool>{true});
        QCOMPARE(f.notifier->state().incidents.size(), 1);
        QCOMPARE(QString(*f.preferences->getString(QString::fromLatin1(IncidentFeedNotifier::cacheKey))),
                 QString::fromStdString(kFeed.dump()));
    }
};

KORVEL_TEST_CLASS(IncidentFeedTest);
#include "tst_incident_feed.moc"
