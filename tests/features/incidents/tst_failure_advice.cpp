/*
 * Tests when advice shown on a failed download's card counts as disproven, and what the cards show
 * afterwards. The table tests call the plain rule functions directly, while the others drive a
 * notifier through the fixture. There a card is shown, time passes on a manual clock, the card is
 * retried, and observed rows report how the retry went. The notifier's state goes through a
 * preference store in a temporary folder, so a test can rebuild the notifier and see what was
 * kept.
 */
#include "core/storage/preferences/preference_store.h"
#include "features/download_model/domain/entities/download_entity.h"
#include "features/incidents/data/failure_advice_notifier.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

// The data tables below store these types in their columns, and both addColumn and QFETCH go
// through Qt's meta type system.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(korvel::CardAdvice)
Q_DECLARE_METATYPE(std::optional<korvel::DisprovenAdvice>)
Q_DECLARE_METATYPE(std::optional<korvel::FeedAdvice>)

namespace {

// This is 2025-12-06T05:46:40Z, the same instant as the "at" text in the saved state further down.
const Instant kStart = Instant(std::chrono::seconds(1'765'000'000));

// The record always belongs to download 7:100, so a table row picks the disproving card or another
// one through its download key alone. An empty published text means that no feed advice was in
// force.
DisprovenAdvice disproof(const QString& code, const QString& adviceId, const QString& version,
                         const QString& published = {})
{
    return {code, adviceId, version, published, u"7:100"_s, kStart};
}

// The advice notifier over a real preference file, with the analytics
// events it sent and the feed advice the test publishes.
struct AdviceFixture {
    // Member order matters here: the advice notifier is built by a default initializer that uses
    // the folder, clock, store and version, so these must be declared before it.
    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kStart);
    std::shared_ptr<PreferenceStore> preferences = waitTask(PreferenceStore::openInFolder(dir.path()));
    QString version = u"3.1.0"_s;
    std::optional<FeedAdvice> feed;
    QList<QVariantMap> events;

    // Each event as its properties with its name under "event".
    struct Events final : AdviceEvents {
        explicit Events(AdviceFixture& owner)
            : owner(owner)
        {
        }
        void track(const QString& name, const QVariantMap& properties) override
        {
            // Works on a copy, since the properties come in as a const reference, and adds the
            // name so that one map holds the whole event.
            QVariantMap event = properties;
            event.insert(u"event"_s, name);
            owner.events.append(event);
        }
        AdviceFixture& owner;
    };
    // The test's feed advice, whatever the code.
    struct Published final : PublishedAdvice {
        explicit Published(const AdviceFixture& owner)
            : owner(owner)
        {
        }
        // Reads the fixture's field on each call, so a test can change the feed advice without
        // rebuilding the notifier.
        std::optional<FeedAdvice> adviceFor(const QString&) const override { return owner.feed; }
        const AdviceFixture& owner;
    };

    std::unique_ptr<FailureAdviceNotifier> advice = make();

    // Hands over the version as it is now. A later change to the field reaches the notifier only
    // through another call.
    std::unique_ptr<FailureAdviceNotifier> make()
    {
        return std::make_unique<FailureAdviceNotifier>(preferences, std::make_shared<Events>(*this),
                                                       std::make_shared<Published>(*this), version, clock);
    }
    // The next run reads what this one saved.
    void restart() { advice = make(); }
};

// The default message carries the code networkTimeout before its colon. The tests pass the key
// 7:100 by hand and do not derive it from this row, so it is the id that ties an observed row to a
// retry.
DownloadEntity download(qint64 id, DownloadStatus status, const QString& error = u"networkTimeout:timed out"_s)
{
    DownloadEntity entity;
    entity.id = id;
    entity.status = status;
    entity.platform = u"youtube"_s;
    entity.errorMessage = error;
    entity.createdAt = kStart;
    entity.updatedAt = kStart;
    return entity;
}

} // namespace

class FailureAdviceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In the expected value, the first flag is set only for the card whose own retry disproved the
    // advice. The second is set on other cards too, for as long as the disproof counts.
    void cardAdviceRules_data()
    {
        QTest::addColumn<std::optional<QString>>("defaultId");
        QTest::addColumn<std::optional<DisprovenAdvice>>("disproven");
        QTest::addColumn<QString>("downloadKey");
        QTest::addColumn<std::optional<FeedAdvice>>("feed");
        QTest::addColumn<CardAdvice>("expected");
        const std::optional<QString> timeout = u"networkTimeout"_s;
        // The empty last field means that this advice names no minimum app version.
        const FeedAdvice tls{u"windows"_s, u"networkTimeout"_s, u"tlsIntercepted"_s, {}};
        QTest::newRow("default advice") << timeout << std::optional<DisprovenAdvice>() << u"7:100"_s
                                        << std::optional<FeedAdvice>() << CardAdvice{timeout, false, false};
        QTest::newRow("no advice for a browser context") << std::optional<QString>() << std::optional<DisprovenAdvice>()
                                                         << u"7:100"_s << std::optional<FeedAdvice>()
                                                         << CardAdvice{std::nullopt, false, false};
        QTest::newRow("the feed's advice wins") << timeout << std::optional<DisprovenAdvice>() << u"7:100"_s
                                                << std::optional(tls) << CardAdvice{u"tlsIntercepted"_s, false, false};
        // Held under the version the test runs as, with no feed advice in force. The rows that use
        // it differ in the download key and the feed.
        const auto held = std::optional(disproof(u"networkTimeout"_s, u"networkTimeout"_s, u"3.1.0"_s));
        QTest::newRow("disproven, same download") << timeout << held << u"7:100"_s << std::optional<FeedAdvice>()
                                                  << CardAdvice{timeout, true, true};
        // Card 8:200 did not see the retry fail, so it loses the advice without being told that it
        // was tried.
        QTest::newRow("disproven, another download") << timeout << held << u"8:200"_s << std::optional<FeedAdvice>()
                                                     << CardAdvice{std::nullopt, false, true};
        // The disproof is from 3.0.9 and the rule runs as 3.1.0, so it does not count. The key
        // 8:200 matters, because a disproof that counted would leave this card without advice.
        QTest::newRow("disproven under another version")
            << timeout << std::optional(disproof(u"networkTimeout"_s, u"networkTimeout"_s, u"3.0.9"_s)) << u"8:200"_s
            << std::optional<FeedAdvice>() << CardAdvice{timeout, false, false};
        // The disproof was recorded without feed advice and the feed now has some, so the two no
        // longer match and the new advice is shown.
        QTest::newRow("the feed changed since")
            << timeout << held << u"8:200"_s << std::optional(tls) << CardAdvice{u"tlsIntercepted"_s, false, false};
        // Here the record carries the signature of the very advice the feed still publishes, so
        // the disproof holds and even the feed's advice is hidden.
        QTest::newRow("disproven under the same feed advice")
            << timeout << std::optional(disproof(u"networkTimeout"_s, u"tlsIntercepted"_s, u"3.1.0"_s, tls.signature()))
            << u"8:200"_s << std::optional(tls) << CardAdvice{std::nullopt, false, true};
    }
    void cardAdviceRules()
    {
        QFETCH(std::optional<QString>, defaultId);
        QFETCH(std::optional<DisprovenAdvice>, disproven);
        QFETCH(QString, downloadKey);
        QFETCH(std::optional<FeedAdvice>, feed);
        QFETCH(CardAdvice, expected);
        QCOMPARE(cardAdvice(u"3.1.0"_s, defaultId, disproven, downloadKey, u"networkTimeout"_s, feed), expected);
    }

    // The rows vary three conditions: how long the advice was shown, whether the same error came
    // back, and whether the advice is of a kind that a retry can disprove.
    void disproofRules_data()
    {
        QTest::addColumn<QString>("adviceId");
        QTest::addColumn<int>("secondsShown");
        QTest::addColumn<QString>("newCode");
        QTest::addColumn<bool>("disproven");
        // Together with the next row this fixes the limit: 59 seconds do not count and exactly 60
        // do.
        QTest::newRow("59 s is too soon") << u"networkTimeout"_s << 59 << u"networkTimeout"_s << false;
        QTest::newRow("60 s counts") << u"networkTimeout"_s << 60 << u"networkTimeout"_s << true;
        QTest::newRow("another error came") << u"networkTimeout"_s << 600 << u"serverError"_s << false;
        QTest::newRow("ssl") << u"sslError"_s << 60 << u"networkTimeout"_s << true;
        QTest::newRow("tls interception") << u"tlsIntercepted"_s << 60 << u"networkTimeout"_s << true;
        QTest::newRow("refused") << u"connectionRefused"_s << 60 << u"networkTimeout"_s << true;
        // The 600 seconds and the repeated error would be enough for the other kinds, so only the
        // advice id can explain the result.
        QTest::newRow("bot wall is never disproven") << u"botWall"_s << 600 << u"networkTimeout"_s << false;
        QTest::newRow("unknown is never disproven") << u"unknown"_s << 600 << u"networkTimeout"_s << false;
    }
    void disproofRules()
    {
        QFETCH(QString, adviceId);
        QFETCH(int, secondsShown);
        QFETCH(QString, newCode);
        QFETCH(bool, disproven);
        // The time shown runs from the fourth field to the fifth, from display to retry. The
        // failure comes an hour after the start in each row, yet the 59 second row disproves
        // nothing, so the wait for the failure is not counted.
        const CardRetry retry{u"7:100"_s, u"networkTimeout"_s, adviceId, kStart, kStart + std::chrono::seconds(secondsShown)};
        const auto record = disprovenBy(retry, u"3.1.0"_s, newCode, kStart + std::chrono::hours(1), std::nullopt);
        QCOMPARE(record.has_value(), disproven);
        // The record takes its error code and download key from the retry, but its time from the
        // failure.
        if (record)
            QCOMPARE(*record, (DisprovenAdvice{u"networkTimeout"_s, adviceId, u"3.1.0"_s, {}, u"7:100"_s,
                                               kStart + std::chrono::hours(1)}));
    }

    // Shown a minute, retried from the card, failed again with the same
    // error: the advice is disproven for this download's card and gone from
    // the others; the next version starts afresh.
    void aRetryThatFailsTheSameWayDisprovesTheAdvice()
    {
        AdviceFixture f;
        // The card must be reported as shown before the clock moves, since the minute is counted
        // from here.
        f.advice->cardShown(u"networkTimeout"_s, u"7:100"_s, u"networkTimeout"_s);
        f.clock->advance(std::chrono::seconds(60));
        f.advice->cardRetried(7, u"networkTimeout"_s, u"7:100"_s, u"networkTimeout"_s);
        // Still the old failure: the retry has not begun.
        f.advice->observe({download(7, DownloadStatus::failed)});
        // Once the row has been seen running, the next failure belongs to the retry. The check
        // that follows shows that neither observation so far has disproved anything.
        f.advice->observe({download(7, DownloadStatus::downloading)});
        QVERIFY(f.advice->state().disproven.isEmpty());
        f.advice->observe({download(7, DownloadStatus::failed)});
        QCOMPARE(f.advice->adviceFor(u"networkTimeout"_s, u"7:100"_s, u"networkTimeout"_s),
                 (CardAdvice{u"networkTimeout"_s, true, true}));
        // Another download with the same error loses the advice, although its own card was not
        // retried.
        QCOMPARE(f.advice->adviceFor(u"networkTimeout"_s, u"8:200"_s, u"networkTimeout"_s),
                 (CardAdvice{std::nullopt, false, true}));

        f.restart();
        // The record comes back from the store because the version is unchanged.
        QCOMPARE(f.advice->state().disproven.size(), 1);
        // Setting the field alone changes nothing for the running notifier. The restart after it
        // loads under 3.2.0 and drops the record made under 3.1.0.
        f.version = u"3.2.0"_s;
        f.restart();
        QVERIFY(f.advice->state().disproven.isEmpty());
    }

    // The status travels as an int and is cast back in the test, so the enum needs no column type
    // of its own.
    void refusedOrFinishedRetriesDisproveNothing_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("status");
        QTest::newRow("refused retry") << true << int(DownloadStatus::failed);
        QTest::newRow("completed") << false << int(DownloadStatus::completed);
        QTest::newRow("cancelled") << false << int(DownloadStatus::cancelled);
    }
    void refusedOrFinishedRetriesDisproveNothing()
    {
        QFETCH(bool, refused);
        QFETCH(int, status);
        AdviceFixture f;
        f.advice->cardShown(u"networkTimeout"_s, u"7:100"_s, u"networkTimeout"_s);
        // Two minutes is well over the limit, so a short display cannot be why nothing is
        // disproven.
        f.clock->advance(std::chrono::seconds(120));
        f.advice->cardRetried(7, u"networkTimeout"_s, u"7:100"_s, u"networkTimeout"_s);
        // A refusal withdraws the retry. The rows observed next look just like a retry that runs
        // and fails, and they must still not count.
        if (refused)
            f.advice->cardRetryRefused(7);
        f.advice->observe({download(7, DownloadStatus::downloading)});
        f.advice->observe({download(7, DownloadStatus(status))});
        // Starts a second round after the first has ended. This failure has the same error, but
        // the retry from the card was settled by the completion or cancellation, so it must not be
        // blamed on the advice.
        f.advice->observe({download(7, DownloadStatus::queued)});
        f.advice->observe({download(7, DownloadStatus::failed)});
        QVERIFY(f.advice->state().disproven.isEmpty());
    }

    // The shown event goes once per download and error, across restarts,
    // while its key is among the newest 200.
    void theShownEventIsSentOncePerDownloadAndError()
    {
        AdviceFixture f;
        f.advice->cardShown(u"networkTimeout"_s, u"7:100"_s, u"networkTimeout"_s);
        // The same download and error again, so the count stays at one.
        f.advice->cardShown(u"networkTimeout"_s, u"7:100"_s, u"networkTimeout"_s);
        QCOMPARE(f.events.size(), 1);
        QCOMPARE(f.events.first().value(u"event"_s), u"failure_advice_shown"_s);
        QCOMPARE(f.events.first().value(u"download_key"_s), u"7:100"_s);
        QCOMPARE(f.events.first().value(u"advice_id"_s), u"networkTimeout"_s);
        // The new notifier has to find the key in the saved state, otherwise the next call would
        // send the event a second time.
        f.restart();
        f.advice->cardShown(u"networkTimeout"_s, u"7:100"_s, u"networkTimeout"_s);
        QCOMPARE(f.events.size(), 1);
        // Each pass uses a key not seen before, k0, k1 and so on, so each sends an event. Together
        // they fill the list and push out the key of 7:100.
        for (int i = 0; i < FailureAdviceNotifier::maxReported; ++i)
            f.advice->cardShown(u"unknown"_s, u"k"_s + QString::number(i), u"unknown"_s);
        QCOMPARE(f.events.size(), 1 + FailureAdviceNotifier::maxReported);
        f.advice->cardShown(u"networkTimeout"_s, u"7:100"_s, u"networkTimeout"_s);
        // The first event, maxReported for the filler keys, and one more because the forgotten key
        // counts as new.
        QCOMPARE(f.events.size(), 2 + FailureAdviceNotifier::maxReported);
    }

    // What was saved is in the file once the notifier and its store are let
    // go, and nothing holds the store (or writes through it) after that.
    void aSaveLandsBeforeTheStoreGoes()
    {
        AdviceFixture f;
        f.advice->cardShown(u"networkTimeout"_s, u"7:100"_s, u"networkTimeout"_s);
        // A weak pointer watches the store without keeping it alive, so expired() tells whether
        // something else still owns it.
        const std::weak_ptr<PreferenceStore> store = f.preferences;
        // Both owners must let go: the notifier was given a shared pointer to the store, and the
        // fixture holds another.
        f.advice.reset();
        f.preferences.reset();
        QVERIFY(store.expired());
        QFile file(QDir(f.dir.path()).filePath(u"preferences.json"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Looks for the saved key of this download and error in the raw file, without going
        // through a store.
        QVERIFY(file.readAll().contains("7:100|networkTimeout"));
    }

    void feedAdviceBelowItsVersionIsSkipped()
    {
        // The first entry needs 9.0.0 and is skipped under 3.1.0, the linux one is passed over,
        // and the third names an unknown advice. The last one needs only 3.0 and is chosen.
        const QList<FeedAdvice> list{{u"windows"_s, u"networkTimeout"_s, u"tlsIntercepted"_s, u"9.0.0"_s},
                                     {u"linux"_s, u"networkTimeout"_s, u"sslError"_s, {}},
                                     {u"windows"_s, u"networkTimeout"_s, u"notAnAdvice"_s, {}},
                                     {u"windows"_s, u"networkTimeout"_s, u"sslError"_s, u"3.0"_s}};
        QCOMPARE(publishedAdvice(list, u"3.1.0"_s, u"networkTimeout"_s)->adviceId, u"sslError"_s);
        // The linux entry also advises sslError, so the advice id alone would not show which entry
        // was picked. Its minimum version is empty, while the chosen one has 3.0.
        QCOMPARE(publishedAdvice(list, u"3.1.0"_s, u"networkTimeout"_s)->minAppVersion, u"3.0"_s);
    }

    // Unreadable saved state is ignored; good records beside bad ones stay.
    void unreadableSavedStateIsIgnored()
    {
        AdviceFixture f;
        // The list holds a bare number, one good record, and one whose advice_id is a number, and
        // "reported" is a string instead of a list. The good record uses the fixture's version,
        // since a record from another version would be dropped anyway.
        const QString stored = uR"({"disproven": [5, {"error_code": "networkTimeout", "advice_id": "sslError",
            "app_version": "3.1.0", "published": "", "download_key": "7:100", "at": "2025-12-06T05:46:40.000Z"},
            {"error_code": "serverError", "advice_id": 1, "app_version": "3.1.0", "published": "",
             "download_key": "7:100", "at": "2025-12-06T05:46:40.000Z"}], "reported": "nope"})"_s;
        QVERIFY(waitTask(f.preferences->setString(QString::fromLatin1(FailureAdviceNotifier::storageKey), stored)));
        // Saved state is read when a notifier is built, so the new text needs a new notifier.
        f.advice = f.make();
        // The records are keyed by error code. The absence of serverError shows that the bad
        // record was left out by itself.
        QCOMPARE(f.advice->state().disproven.keys(), QStringList{u"networkTimeout"_s});
        // This text is not JSON at all, so nothing can be kept, and building the notifier must
        // still succeed with an empty state.
        QVERIFY(waitTask(f.preferences->setString(QString::fromLatin1(FailureAdviceNotifier::storageKey), u"[["_s)));
        f.advice = f.make();
        QVERIFY(f.advice->state().disproven.isEmpty());
    }
};

KORVEL_TEST_CLASS(FailureAdviceTest);

#include "tst_failure_advice.moc"
