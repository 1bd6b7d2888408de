/*
 * Polls a fake backend for tickets and checks which staff replies are announced and what is
 * remembered between polls. The Poll fixture builds a TicketPollService and is itself the alerts,
 * conversation and texts behind it, so calls end up in its members. A test sets the list and the
 * thread, awaits poll(), and compares the notification centre with the cursors stored in the
 * preferences. Those cursors name the last staff message seen on each followed ticket, so a poll's
 * result depends on the polls before it.
 */
#include "backend_fixture.h"
#include "core/services/notifications/notification_center_service.h"
#include "core/services/tickets/reply_cursors.h"
#include "core/services/tickets/ticket_poll_service.h"
#include "core/storage/preferences/memory_preference_backend.h"
#include "core/storage/preferences/preference_store.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <functional>
#include <map>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// One message of a thread. The sender decides whether it counts as a reply: in these tests "admin"
// does, "device" and "system" do not.
Json message(const char* id, const char* sender) {
    return {{"id", id}, {"sender_type", sender}, {"content", "text"}};
}

// Three ports in one object. The service points back at it without owning it, so the fixture must
// stay where it is while the service lives.
struct Poll final : TicketReplyAlerts, TicketConversation, TicketPollTexts {
    // First, as the timers and the notification centre below take its clock.
    FacadeFixture facade;
    std::shared_ptr<PreferenceStore> preferences =
        waitTask(PreferenceStore::open(std::make_unique<MemoryPreferenceBackend>()));
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(facade.backend.clock);
    std::shared_ptr<NotificationCenterService> center =
        std::make_shared<NotificationCenterService>(preferences, facade.backend.clock);
    // Whether the device has a conversation. When it has none and no cursor is stored, a poll has
    // nothing to do.
    bool conversation = true;
    bool notificationsOn = true;
    QStringList shown;
    int refreshes = 0;
    // Last, so it is destroyed before the members it was built over.
    std::unique_ptr<TicketPollService> service;

    Poll() {
        facade.credentials->values.insert(QStringLiteral("backend_api_key"), QStringLiteral("key"));
        service = std::make_unique<TicketPollService>(dependencies());
    }

    // Every port with this fixture standing in for the application's.
    TicketPollService::Dependencies dependencies() {
        // Shares an empty owner while pointing at this object, so nothing is counted and nothing
        // is ever deleted through it. A plain shared_ptr to this would delete a fixture that lives
        // on the stack.
        const std::shared_ptr<Poll> self(std::shared_ptr<Poll>{}, this);
        TicketPollService::Dependencies deps;
        deps.backend = facade.service();
        deps.notificationCenter = center;
        deps.preferences = preferences;
        deps.timers = timers;
        deps.alerts = self;
        deps.conversation = self;
        deps.texts = self;
        return deps;
    }

    bool enabled() const override { return notificationsOn; }
    // Keeps the id alone; the texts are checked through the notification centre's entry.
    QCoro::Task<> show(QString id, QString, QString) override {
        shown.append(id);
        co_return;
    }
    bool hasConversation() const override { return conversation; }
    void refresh() override { ++refreshes; }
    // Gives the key back as the text, so a test can compare a title with the key it was made from.
    QString text(const QString& key) const override { return key; }

    // Sets the answer for the list of tickets. The threads come from /tickets/<id>, so a followed
    // ticket needs ticket() as well.
    void tickets(Json list) { facade.backend.answerData("GET", "/tickets", std::move(list)); }
    void ticket(const std::string& id, const char* status, Json messages) {
        facade.backend.answerData(
            "GET", "/tickets/" + id,
            {{"id", id}, {"device_id", "device-1"}, {"status", status}, {"messages", std::move(messages)}});
    }
    // Reads the stored text and not the service's own state. A missing value and a stored empty
    // one both come out empty, so a test that must tell them apart asks the preferences directly.
    QString cursors() const {
        return preferences->getString(ReplyCursors::kPreferenceKey).value_or(QString());
    }
    // Counts the centre's entries, which include replies that were not shown because notifications
    // are off.
    int replies() const { return int(center->notifications().size()); }
};

} // namespace

class TicketPollTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each name serves three times: as the row's title, as the key into the map of the test, and
    // as the text the error must contain.
    void missingPortIsNamed_data() {
        QTest::addColumn<QString>("port");
        for (const char* port : {"BackendService", "NotificationCenterService", "PreferenceStore",
                                 "TimerSource", "TicketReplyAlerts", "TicketConversation", "TicketPollTexts"})
            QTest::newRow(port) << QString::fromLatin1(port);
    }

    void missingPortIsNamed() {
        QFETCH(QString, port);
        Poll poll;
        TicketPollService::Dependencies deps = poll.dependencies();
        // The functions hold deps by reference, so the chosen one empties the very object that is
        // handed to the service afterwards.
        const std::map<QString, std::function<void()>> drop{
            {"BackendService", [&] { deps.backend.reset(); }},
            {"NotificationCenterService", [&] { deps.notificationCenter.reset(); }},
            {"PreferenceStore", [&] { deps.preferences.reset(); }},
            {"TimerSource", [&] { deps.timers.reset(); }},
            {"TicketReplyAlerts", [&] { deps.alerts.reset(); }},
            {"TicketConversation", [&] { deps.conversation.reset(); }},
            {"TicketPollTexts", [&] { deps.texts.reset(); }},
        };
        // at() throws for a name that has no entry, so a row without its function cannot pass
        // unnoticed.
        drop.at(port)();
        try {
            TicketPollService service(std::move(deps));
            QFAIL("the service was built without its port");
        } catch (const std::invalid_argument& error) {
            // The message has to name the missing port, so that the error tells which of the seven
            // was forgotten.
            QVERIFY2(QString::fromUtf8(error.what()).contains(port), error.what());
        }
    }

    // Entries are split at ";" and each at its first ":". Of the four here, ":x" has no ticket and
    // "nocolon" no separator, so both are dropped, while "t1:m:2" gives ticket t1 with cursor
    // "m:2".
    void cursorText() {
        const auto cursors = ReplyCursors::parse(QStringLiteral("abc:;:x;nocolon;t1:m:2"));
        QCOMPARE(cursors.ticketIds(), (QList<QString>{"abc", "t1"}));
        // A ticket with an empty cursor is kept, and reads differently from a ticket that is not
        // there.
        QCOMPARE(cursors.of("abc"), std::optional<QString>(QString()));
        QCOMPARE(cursors.of("t1"), std::optional<QString>("m:2"));
        QCOMPARE(cursors.toText(), QStringLiteral("abc:;t1:m:2"));
        QVERIFY(ReplyCursors::parse(std::nullopt).isEmpty());
    }

    void nothingToWatchMakesNoRequest() {
        Poll p;
        p.conversation = false;
        waitTask(p.service->poll());
        QCOMPARE(p.facade.backend.count("/tickets"), size_t(0));
    }

    // The first sight records; a newer staff reply is announced once; the
    // device's own messages never count.
    void announcesEachNewStaffReplyOnce() {
        Poll p;
        p.tickets(Json::array({{{"id", "t1"}, {"status", "open"}}}));
        // The device's message is the later of the two, yet the cursor stays at m1: it follows
        // staff messages only.
        p.ticket("t1", "open", Json::array({message("m1", "admin"), message("d1", "device")}));
        waitTask(p.service->poll());
        QCOMPARE(p.cursors(), QStringLiteral("t1:m1"));
        QCOMPARE(p.replies(), 0);

        // The newest messages are from the device and the system, so the last staff message is
        // still m1 and there is nothing to announce.
        p.ticket("t1", "open",
                 Json::array({message("m1", "admin"), message("d2", "device"), message("s1", "system")}));
        waitTask(p.service->poll());
        QCOMPARE(p.replies(), 0);

        p.ticket("t1", "open", Json::array({message("m1", "admin"), message("m2", "admin")}));
        waitTask(p.service->poll());
        // Polled again with the same thread: the cursor now stands at m2, so the count stays at 1.
        waitTask(p.service->poll());
        QCOMPARE(p.replies(), 1);
        const AppNotification& entry = p.center->notifications().first();
        QCOMPARE(toString(entry.type), QStringLiteral("ticketReply"));
        QCOMPARE(entry.title, QStringLiteral("messages.notifyTitle"));
        QCOMPARE(entry.metadata->value("ticketId"), QStringLiteral("t1"));
        QCOMPARE(p.shown, QStringList{"ticket-t1"});
        // Of four polls, one found a reply, and that one alone refreshed the conversation.
        QCOMPARE(p.refreshes, 1);
        QCOMPARE(p.cursors(), QStringLiteral("t1:m2"));
    }

    // A reply on a ticket that was then resolved is announced, and the ticket
    // is no longer followed; with notifications off only the centre hears.
    void resolvedTicketIsAnnouncedThenDropped() {
        Poll p;
        p.notificationsOn = false;
        // Stores the cursor straight into the preferences, so m2 is already new at the first poll.
        // Without it that poll would merely record m2.
        waitTask(TicketPollService::watchThread(p.preferences, QStringLiteral("t1"), QStringLiteral("m1")));
        p.tickets(Json::array({{{"id", "t1"}, {"status", "resolved"}}}));
        p.ticket("t1", "resolved", Json::array({message("m1", "admin"), message("m2", "admin")}));
        waitTask(p.service->poll());
        QCOMPARE(p.replies(), 1);
        QCOMPARE(p.shown, QStringList());
        QCOMPARE(p.refreshes, 1);
        QCOMPARE(p.cursors(), QString());
        // Taken after the first poll, so the comparison below holds whatever number of fetches
        // that one needed.
        const size_t fetched = p.facade.backend.count("/tickets/t1");
        // With a conversation the poll still has a reason to run, so an unchanged count means the
        // resolved ticket was left out, not that the whole poll was.
        p.conversation = true;
        waitTask(p.service->poll());
        QCOMPARE(p.facade.backend.count("/tickets/t1"), fetched);
    }

    // A failed detail fetch keeps the ticket's cursor.
    void failedFetchKeepsTheCursor() {
        Poll p;
        waitTask(TicketPollService::watchThread(p.preferences, QStringLiteral("t1"), QStringLiteral("m1")));
        // Watching a ticket that already has a cursor does not move it: the check below still
        // finds m1 and not "other".
        waitTask(
            TicketPollService::watchThread(p.preferences, QStringLiteral("t1"), QStringLiteral("other")));
        p.tickets(Json::array({{{"id", "t1"}, {"status", "open"}}}));
        // The list succeeds and the thread fails, so the service knows the ticket but not its
        // messages. Dropping the cursor here would lose the place to compare from.
        p.facade.backend.answer("GET", "/tickets/t1", {500, Json{{"success", false}}, {}});
        waitTask(p.service->poll());
        QCOMPARE(p.cursors(), QStringLiteral("t1:m1"));
        QCOMPARE(p.replies(), 0);
    }

    void pollsAfterThirtySecondsThenEveryFiveMinutes() {
        Poll p;
        p.tickets(Json::array());
        p.service->start();
        // 29 s and then 1 s meet the first delay exactly.
        p.timers->advance(29s);
        QCOMPARE(p.facade.backend.count("/tickets"), size_t(0));
        p.timers->advance(1s);
        // The poll has ended once it stored the (empty) cursors.
        QTRY_VERIFY(p.preferences->getString(ReplyCursors::kPreferenceKey).has_value());
        QCOMPARE(p.facade.backend.count("/tickets"), size_t(1));
        // Moved only after the first poll has ended, by the wait above. The 300 s are the five
        // minutes to the second poll.
        p.timers->advance(300s);
        QTRY_COMPARE(p.facade.backend.count("/tickets"), size_t(2));
    }
};

KORVEL_TEST_CLASS(TicketPollTest);
#include "tst_ticket_poll.moc"
