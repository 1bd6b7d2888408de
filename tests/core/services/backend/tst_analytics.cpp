/*
 * Checks how analytics events are queued, batched, filtered by consent and sent, by reading the
 * batches that reach the fake backend. Time is driven by hand through a timer source built on the
 * backend's clock, so delays of minutes pass at once. Each test tracks events, then either
 * flushes, moves the time or disposes of the service, and compares queue length, pending timers
 * and recorded requests.
 */
#include "backend_fixture.h"
#include "core/services/analytics/analytics_service.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <QTimeZone>
#include <cmath>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

struct AnalyticsFixture {
    FacadeFixture f;
    // Built on the backend's own clock, so timer time and clock time add up: 119 seconds here and
    // one second there make two minutes.
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(f.backend.clock);
    // The service asks for this through a callback, so a test can change it after construction.
    bool identityReady = true;
    std::unique_ptr<AnalyticsService> analytics;

    explicit AnalyticsFixture(std::chrono::seconds flushDelay = AnalyticsService::kFlushDelay)
    {
        AnalyticsService::Environment env{f.backend.clock, std::make_shared<ForwardOnlyClock>(f.backend.clock), timers,
                                          [] { return QVariantMap{{QStringLiteral("sac_state"), QStringLiteral("off")}}; },
                                          QStringLiteral("2.3.4"), QStringLiteral("77"), flushDelay};
        // The identity callback captures this, so the fixture must stay where it was built and
        // outlive the service.
        analytics = std::make_unique<AnalyticsService>(
            f.service(), [this]() -> QCoro::Task<bool> { co_return identityReady; }, f.consent, env);
    }

    // Event types of every batch sent, in order.
    QList<QStringList> batches() const
    {
        // One inner list for each request the server saw, including requests it answered with an
        // error. A batch that was sent twice therefore shows up twice.
        QList<QStringList> out;
        for (const auto& request : f.backend.requests("/analytics/events")) {
            QStringList types;
            for (const Json& event : request.body["events"])
                types << QString::fromStdString(event["event_type"].get<std::string>());
            out << types;
        }
        return out;
    }
    Json lastData() const
    {
        const auto requests = f.backend.requests("/analytics/events");
        // event_data travels as a string that itself holds JSON, hence the second parse. At least
        // one batch must have arrived, or back() has nothing to return.
        return Json::parse(requests.back().body["events"].back()["event_data"].get<std::string>());
    }
    void trackMany(int count, const QString& prefix = QStringLiteral("e"))
    {
        // Names count from 0 behind the prefix, so trackMany(1, "last") tracks "last0".
        for (int i = 0; i < count; ++i)
            analytics->track(prefix + QString::number(i));
    }
};

} // namespace

class AnalyticsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The batch size is 50: after 49 events only a timer is pending and nothing is sent, and the
    // next event sends the whole batch without any time passing.
    void fiftiethEventSendsAtOnce()
    {
        AnalyticsFixture a;
        a.trackMany(49);
        QCOMPARE(a.timers->pendingCount(), size_t(1));
        QCOMPARE(a.f.backend.count("/analytics/events"), size_t(0));
        a.trackMany(1, QStringLiteral("last"));
        QTRY_COMPARE(a.f.backend.count("/analytics/events"), size_t(1));
        QCOMPARE(a.batches()[0].size(), 50);
        // Retried, because the queue may empty only after the server's answer has come back.
        QTRY_COMPARE(a.analytics->queuedCount(), 0);
    }

    // While the device has no identity, flush() returns false and sends nothing. Once two minutes
    // have passed it sends anyway, although identityReady is still false. The 120 events leave as
    // batches of 50, 50 and 20, oldest first.
    void unregisteredDeviceWaitsAtMostTwoMinutes()
    {
        AnalyticsFixture a;
        a.identityReady = false;
        for (int i = 0; i < 120; ++i)
            a.analytics->track(QStringLiteral("e%1").arg(i, 3, 10, QLatin1Char('0')));
        QVERIFY(!waitTask(a.analytics->flush()));
        QCOMPARE(a.f.backend.count("/analytics/events"), size_t(0));
        a.timers->advance(119s);
        QVERIFY(!waitTask(a.analytics->flush()));
        // The last second is added on the clock alone, so it is the flush() below that sends, not
        // a timer.
        a.f.backend.clock->advance(1s);
        QVERIFY(waitTask(a.analytics->flush()));
        const auto sent = a.batches();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[0].size(), 50);
        QCOMPARE(sent[1].size(), 50);
        QCOMPARE(sent[2].size(), 20);
        QCOMPARE(sent[0].first(), QStringLiteral("e000"));
        QCOMPARE(sent[2].last(), QStringLiteral("e119"));
    }

    // Its own minute, and the shorter delay a test build may give it.
    void timerFlushesAfterItsDelay_data()
    {
        QTest::addColumn<int>("given"); // 0: none, its own
        QTest::addColumn<int>("delay");
        // 0 selects the fixture's default constructor argument, so this row checks the service's
        // own constant rather than a value passed in.
        QTest::newRow("its own minute") << 0 << 60;
        QTest::newRow("a given delay") << 5 << 5;
    }
    void timerFlushesAfterItsDelay()
    {
        QFETCH(int, given);
        QFETCH(int, delay);
        // Held by pointer because the two cases construct differently and the fixture can't be
        // moved once its callback has captured this.
        std::unique_ptr<AnalyticsFixture> fixture =
            given ? std::make_unique<AnalyticsFixture>(std::chrono::seconds(given)) : std::make_unique<AnalyticsFixture>();
        AnalyticsFixture& a = *fixture;
        a.analytics->start();
        // One second short of the delay, 59 or 4 seconds, nothing may have been sent yet.
        a.timers->advance(std::chrono::seconds(delay) - 1s);
        QCOMPARE(a.f.backend.count("/analytics/events"), size_t(0));
        a.timers->advance(1s);
        // The test tracks no event itself, so this batch holds what the service queued on its own
        // after start().
        QTRY_COMPARE(a.f.backend.count("/analytics/events"), size_t(1));
        const Json data = a.lastData();
        // The sent data carries the values of the environment's property callback and its app
        // version along with the event's own.
        QCOMPARE(data["sac_state"].get<std::string>(), std::string("off"));
        QCOMPARE(data["app_version"].get<std::string>(), std::string("2.3.4"));
        QVERIFY(data["client_ts_ms"].is_number_integer());
    }

    // The first switch is for diagnostics, the second for usage. Consent is checked when an event
    // is tracked and again when it changes: an event without consent never enters the queue, and
    // one already waiting is removed as soon as its switch goes off.
    void consentIsObeyedWhileEventsWait()
    {
        AnalyticsFixture a;
        a.f.consent->set(true, false);
        a.analytics->track(QStringLiteral("usage_dropped"));
        QCOMPARE(a.analytics->queuedCount(), 0);
        a.f.consent->set(true, true);
        a.analytics->track(QStringLiteral("usage_waiting"));
        a.analytics->track(QStringLiteral("diag"), {}, AnalyticsService::Category::diagnostics);
        a.f.consent->set(true, false);
        // Two events were waiting; turning usage off removes one and leaves the diagnostics event.
        QCOMPARE(a.analytics->queuedCount(), 1);
        a.f.consent->set(false, false);
        QCOMPARE(a.analytics->queuedCount(), 0);
        // With the queue empty, the flush timer is gone too.
        QCOMPARE(a.timers->pendingCount(), size_t(0));
    }

    // With usage on and diagnostics off the event itself still goes out, but without the fields
    // that need diagnostics consent.
    void fieldsNeedingDiagnostics()
    {
        AnalyticsFixture a;
        const QVariantMap properties{{QStringLiteral("retry_source"), QStringLiteral("advice")},
                                     {QStringLiteral("advice_id"), QStringLiteral("a1")},
                                     {QStringLiteral("site"), QStringLiteral("x")}};
        a.analytics->track(QStringLiteral("download_start"), properties);
        QVERIFY(waitTask(a.analytics->flush()));
        QVERIFY(a.lastData().contains("retry_source"));
        a.f.consent->set(false, true);
        a.analytics->track(QStringLiteral("download_start"), properties);
        QVERIFY(waitTask(a.analytics->flush()));
        QVERIFY(!a.lastData().contains("retry_source"));
        QVERIFY(!a.lastData().contains("advice_id"));
    }

    // Dates go out in UTC with milliseconds, so 01:00 at an offset of 3600 seconds becomes 00:00Z.
    // NaN has no JSON number and is sent as null. A caller's "build" loses to the environment's
    // value, 77.
    void wireValues()
    {
        AnalyticsFixture a;
        a.analytics->track(QStringLiteral("values"),
                           {{QStringLiteral("when"), QDateTime(QDate(2026, 1, 1), QTime(1, 0), QTimeZone(3600))},
                            {QStringLiteral("nan"), std::nan("")},
                            {QStringLiteral("build"), QStringLiteral("caller's")}});
        // A QSize can't be put into the event's JSON, so the whole event is dropped and the queue
        // still holds one.
        a.analytics->track(QStringLiteral("object"), {{QStringLiteral("o"), QVariant::fromValue(QSize(1, 2))}});
        QCOMPARE(a.analytics->queuedCount(), 1);
        QVERIFY(waitTask(a.analytics->flush()));
        const Json data = a.lastData();
        QCOMPARE(data["when"].get<std::string>(), std::string("2026-01-01T00:00:00.000Z"));
        QVERIFY(data["nan"].is_null());
        QCOMPARE(data["build"].get<std::string>(), std::string("77"));
    }

    // A batch the server refused isn't lost: "first" returns to the queue ahead of "second", and
    // the next flush sends both in one batch in their old order.
    void failedBatchGoesBackToTheFront()
    {
        AnalyticsFixture a;
        a.f.backend.answer("POST", "/analytics/events", {500, Json{{"success", false}}, {}});
        a.analytics->track(QStringLiteral("first"));
        QVERIFY(!waitTask(a.analytics->flush()));
        a.analytics->track(QStringLiteral("second"));
        // The empty braces bring back the default success answer.
        a.f.backend.answer("POST", "/analytics/events", {});
        QVERIFY(waitTask(a.analytics->flush()));
        QCOMPARE(a.batches().last(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    }

    // The queue holds 150. One download_complete and 159 ordinary events make 160, so ten must go:
    // e149 to e158 are dropped, while e0 to e148 and the retained event stay.
    void overflowKeepsRetainedKinds()
    {
        AnalyticsFixture a;
        a.identityReady = false;
        a.analytics->track(QStringLiteral("download_complete"));
        a.trackMany(159);
        QCOMPARE(a.analytics->queuedCount(), 150);
        a.timers->advance(120s);
        a.f.backend.clock->advance(1s);
        a.identityReady = true;
        QVERIFY(waitTask(a.analytics->flush()));
        const auto sent = a.batches();
        // The retained event was tracked first and keeps its place at the front.
        QCOMPARE(sent.first().first(), QStringLiteral("download_complete"));
        QCOMPARE(sent.last().last(), QStringLiteral("e148")); // the newest ordinary events were dropped
    }

    // dispose() puts app_close behind whatever is waiting, sends both in one batch and leaves no
    // timer pending.
    void disposeSendsAppClose()
    {
        AnalyticsFixture a;
        a.analytics->track(QStringLiteral("queued"));
        waitTask(a.analytics->dispose());
        QCOMPARE(a.batches().last(), (QStringList{QStringLiteral("queued"), QStringLiteral("app_close")}));
        QCOMPARE(a.timers->pendingCount(), size_t(0));
    }
};

KORVEL_TEST_CLASS(AnalyticsTest);
#include "tst_analytics.moc"
