/*
 * Drives the messages feature without a window: when it is on, how its panel opens, which answers
 * count as unread, what is stored and how a conversation loads. Two cases build a
 * ProviderContainer over a preference store, change one provider and read another, so the flag and
 * the server's answer flow into the enabled state, and from there into the panel. Writes to the
 * store land later than the call that makes them, so a case waits for a later write of its own
 * before it checks a stored value. A second container over the same data plays the next start of
 * the app.
 */
#include "core/navigation/navigation_constants.h"
#include "core/navigation/navigation_notifier.h"
#include "core/network/backend_dtos.h"
#include "core/network/backend_providers.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "features/support/data/conversation_notifier.h"
#include "features/support/data/messages_last_read_notifier.h"
#include "features/support/data/messages_panel_notifier.h"
#include "features/support/data/messages_server_notifier.h"
#include "features/support/domain/messages_unread.h"
#include "features/support/domain/support_providers.h"
#include "core/providers/app/app_providers.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <qcorosignal.h>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// The last read time in these cases, and the time the manual clock starts at. It is a whole
// second, so storing it in milliseconds loses nothing.
const Instant kRead = Instant(std::chrono::seconds(1'765'000'000));

// The id is the author followed by the time in milliseconds, so a team message at kRead gets
// "team1765000000000". Two messages of one author at the same moment would share an id. The id has
// to be built before the author is moved into the message.
ConversationMessageDto messageAt(QString author, Instant at)
{
    ConversationMessageDto message;
    message.id = author + QString::number(toMillisecondsSinceEpoch(at));
    message.author = std::move(author);
    message.createdAt = toUtcDateTime(at);
    return message;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the rows for the slot it is named after. The tests share no fields, so they can be reordered.
class MessagesFeatureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The feature is on only while the brand's flag is on and the backend
    // serves the routes; what the server answered survives a restart.
    void theFeatureNeedsTheFlagAndTheServedRoutes()
    {
        // A real folder, not a store in memory, because a second store opens it at the end. It is
        // declared first so that it is removed after the stores that use it.
        QTemporaryDir dir;
        const auto preferences = waitTask(PreferenceStore::openInFolder(dir.path()));
        {
            ProviderContainer container({sharedPreferencesProvider.overrideWithShared(preferences)});
            auto& enabled = container.read(messagesEnabledProvider);
            auto& panel = container.read(messagesPanelProvider);
            QVERIFY(!enabled.state());
            // The flag alone is not enough: its own provider turns on, while the enabled state
            // waits for the server's answer.
            container.read(featureFlagsProvider).set({{messagesFlagKey(), true}, {u"other"_s, false}});
            QVERIFY(container.read(messagesFlagOnProvider).state());
            QVERIFY(!enabled.state());

            // Off: the panel gives way to the support screen.
            panel.open();
            QVERIFY(!panel.state().open);
            QCOMPARE(container.read(navigationProvider).index(), Destination::support);

            // The second condition arrives. The notifiers read above are references, so they show
            // the change without being read from the container again.
            container.read(messagesServerProvider).record(true);
            QVERIFY(enabled.state());
            DeviceCardDto card;
            card.site = u"youtube"_s;
            panel.openWithCard(card, u"42"_s);
            QVERIFY(panel.state().open);
            QCOMPARE(panel.state().failureId, u"42"_s);
            QCOMPARE(panel.state().card->site, u"youtube"_s);
            QCOMPARE(panel.state().kind, u"problem"_s);
            QVERIFY(!panel.state().mineDifferent);
            // Closing and opening again keep the message being written.
            panel.close();
            QVERIFY(!panel.state().open);
            panel.open();
            QVERIFY(panel.state().open);
            QCOMPARE(panel.state().failureId, u"42"_s);
            QCOMPARE(panel.state().card->site, u"youtube"_s);
            panel.close();

            // Turning the flag off is enough to switch the feature off. The server's answer is not
            // touched by it, as the stored value below shows.
            container.read(featureFlagsProvider).set({{messagesFlagKey(), false}});
            QVERIFY(!enabled.state());
        }
        QCOMPARE(preferences->getBool(QString::fromLatin1(MessagesServerNotifier::storageKey)), std::optional(true));
        // Saves land in call order: once this one is written, so is the answer.
        QVERIFY(waitTask(preferences->setString(u"written"_s, u"1"_s)));
        ProviderContainer next({sharedPreferencesProvider.overrideWithShared(
            waitTask(PreferenceStore::openInFolder(dir.path())))});
        // Nothing is recorded in this container, so a true here can come only from the folder.
        QVERIFY(next.read(messagesServerProvider).state());
    }

    // Unread are the team's and the helper's answers written after the last read.
    void unreadCountsTheTeamsLaterAnswers_data()
    {
        QTest::addColumn<QString>("author");
        // Milliseconds from kRead, negative for before it. The rows at 0 and 1 fix the boundary:
        // an answer written exactly at the last read counts as read.
        QTest::addColumn<qint64>("afterMs");
        QTest::addColumn<int>("unread");
        QTest::newRow("team, at the last read") << u"team"_s << qint64(0) << 0;
        QTest::newRow("team, a moment later") << u"team"_s << qint64(1) << 1;
        QTest::newRow("automatic, later") << u"automatic"_s << qint64(5000) << 1;
        QTest::newRow("team, earlier") << u"team"_s << qint64(-1) << 0;
        QTest::newRow("the user, later") << u"you"_s << qint64(5000) << 0;
        QTest::newRow("system, later") << u"system"_s << qint64(5000) << 0;
    }
    void unreadCountsTheTeamsLaterAnswers()
    {
        QFETCH(QString, author);
        QFETCH(qint64, afterMs);
        QFETCH(int, unread);
        ConversationThreadDto first;
        first.messages = {messageAt(author, kRead + std::chrono::milliseconds(afterMs))};
        // Every thread counts, not only the first.
        ConversationThreadDto second;
        // This thread adds nothing to the count: the user's message is later but their own, and
        // the team's is an hour too early. The expected number therefore belongs to the other
        // thread alone.
        second.messages = {messageAt(u"you"_s, kRead + std::chrono::hours(1)), messageAt(u"team"_s, kRead - std::chrono::hours(1))};
        // The thread that matters goes second, so a count that stopped after one thread would give
        // 0 where a row expects 1.
        QCOMPARE(unreadTeamMessages({second, first}, kRead), unread);
    }

    // The count is 0 the moment the panel opens, before anything is marked
    // read; marking read stores the time, which the next start reads.
    void theUnreadCountFollowsThePanelAndTheLastRead()
    {
        QTemporaryDir dir;
        const auto preferences = waitTask(PreferenceStore::openInFolder(dir.path()));
        // Shared with the container, so moving it forward here also moves the time the notifiers
        // see.
        auto clock = std::make_shared<ManualClock>(kRead);
        {
            ProviderContainer container({sharedPreferencesProvider.overrideWithShared(preferences),
                                         clockProvider.overrideWithShared(std::shared_ptr<Clock>(clock))});
            // Both conditions have to hold, or open() below would leave the panel closed.
            container.read(featureFlagsProvider).set({{messagesFlagKey(), true}});
            container.read(messagesServerProvider).record(true);
            auto& unread = container.read(messagesUnreadProvider);
            auto& conversation = container.read(conversationProvider);
            QCOMPARE(unread.state(), 0);
            ConversationThreadDto thread;
            thread.id = u"c1"_s;
            // The second answer is dated exactly at the coming last read, so it also checks that
            // marking read covers an answer of the same moment.
            thread.messages = {messageAt(u"team"_s, kRead - std::chrono::hours(1)), messageAt(u"automatic"_s, kRead)};
            conversation.replaceThread(thread);
            // Never read: both answers are new.
            QCOMPARE(unread.state(), 2);
            auto& panel = container.read(messagesPanelProvider);
            panel.open();
            QCOMPARE(unread.state(), 0);
            panel.close();
            // Closing brings the count back, because opening alone stored no read time.
            QCOMPARE(unread.state(), 2);
            container.read(messagesLastReadProvider).markRead();
            QCOMPARE(unread.state(), 0);
            // The new answer lies a minute after the stored read time, so it counts while the two
            // older ones stay read: 1, not 3.
            clock->advance(std::chrono::minutes(1));
            thread.messages.append(messageAt(u"team"_s, clock->now()));
            conversation.replaceThread(thread);
            QCOMPARE(unread.state(), 1);
            conversation.clear();
            QCOMPARE(unread.state(), 0);
            QVERIFY(conversation.state().threads.isEmpty());
            QVERIFY(!conversation.state().error);
        }
        QVERIFY(waitTask(preferences->setString(u"written"_s, u"1"_s)));
        // Stored in milliseconds: 1'765'000'000 seconds become 1765000000000. Neither the later
        // answer nor clear() moved it.
        QCOMPARE(preferences->getInt(QString::fromLatin1(MessagesLastReadNotifier::storageKey)),
                 std::optional(toMillisecondsSinceEpoch(kRead)));
        ProviderContainer next({sharedPreferencesProvider.overrideWithShared(preferences)});
        QCOMPARE(next.read(messagesLastReadProvider).state(), kRead);
    }

    // The served mark is written even when it does not change.
    void anUnchangedServedMarkIsStillWritten()
    {
        const auto preferences = waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
        MessagesServerNotifier served(preferences);
        // The state is false before anything is recorded, so it cannot tell a recorded false from
        // no answer. The stored value can: it is empty until the write and false after it.
        QVERIFY(!served.state());
        served.record(false);
        QVERIFY(waitTask(preferences->setString(u"written"_s, u"1"_s)));
        QCOMPARE(preferences->getBool(QString::fromLatin1(MessagesServerNotifier::storageKey)), std::optional(false));
    }

    // The other cases ask messagesFlagKey() for the name, so this is the one that notices a
    // changed key.
    void theFlagIsNamedAfterTheBrand() { QCOMPARE(messagesFlagKey(), u"korvel_messages_enabled"_s); }

    // One load at a time: a refresh during a load joins it. Threads on
    // screen stay while they are reloaded; a failed load keeps none.
    void theConversationLoadsOneAtATime()
    {
        // Holds a load in flight until done is emitted, which lets the test look at the state in
        // between.
        auto gate = std::make_unique<FlightSignal>();
        int fetches = 0;
        bool fails = false;
        ConversationNotifier conversation([&]() -> QCoro::Task<Result<QList<ConversationThreadDto>>> {
            // Counted before the wait, so a second fetch would show even while both are held at
            // the gate.
            ++fetches;
            co_await qCoro(gate.get(), &FlightSignal::done);
            // Read after the wait, so the value at the moment the gate opens decides how the load
            // ends.
            if (fails)
                co_return Result<QList<ConversationThreadDto>>::failure(std::runtime_error("offline"));
            ConversationThreadDto thread;
            thread.id = u"t1"_s;
            co_return Result<QList<ConversationThreadDto>>::success({thread});
        });
        QVERIFY(!conversation.state().loading);
        auto first = conversation.refresh();
        auto second = conversation.refresh();
        QVERIFY(conversation.state().loading);
        // The gate has to open before the tasks are waited for, since nothing else would let them
        // finish.
        Q_EMIT gate->done();
        waitTask(std::move(first));
        waitTask(std::move(second));
        QCOMPARE(fetches, 1);
        QCOMPARE(conversation.state().threads.size(), 1);
        QVERIFY(!conversation.state().loading);

        fails = true;
        auto reload = conversation.refresh();
        // With threads already there, a reload does not report loading, unlike the first load
        // above.
        QVERIFY(!conversation.state().loading);
        QCOMPARE(conversation.state().threads.size(), 1);
        Q_EMIT gate->done();
        waitTask(std::move(reload));
        // The first load has ended, so this refresh starts a fetch of its own instead of joining
        // one.
        QCOMPARE(fetches, 2);
        QVERIFY(conversation.state().threads.isEmpty());
        QCOMPARE(conversation.state().error, std::optional(u"offline"_s));
    }
};

KORVEL_TEST_CLASS(MessagesFeatureTest);

#include "tst_messages_feature.moc"
