/*
 * Exercises the ticket list and ticket chat models, and the pages drawn from them, against a
 * scripted backend, a fixture clock and timers that move when a test advances them. A typical test
 * scripts the answer for a route, builds a model that starts loading on construction, and waits
 * with QTRY macros for the state to change. Answers therefore have to be in place before the model
 * is built, and a later answer for the same route replaces the earlier one for the next read.
 * Signal spies are attached after the first load, so they count what a reload or a reply causes.
 * Table-driven tests cover the label, date and message-text functions the models build on, and the
 * last test renders both pages to screenshots.
 */
#include "ticket_desk_fixture.h"
#include "core/services/tickets/reply_cursors.h"
#include "core/network/state_cell.h"
#include "core/utils/format/formatters.h"
#include "features/support/data/dismissed_failures_store.h"
#include "features/support/domain/error_diagnostics.h"
#include "features/support/domain/ticket_texts.h"
#include "features/support/presentation/support_screen_host.h"
#include "features/support/presentation/ticket_chat_model.h"
#include "features/support/presentation/tickets_list_model.h"
#include "support/english_translations.h"
#include "support/quick_scene.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Ends the content of automatic replies in these tests. It includes the two leading newlines and
// the rule, so a message with it removed must end right after its own text, with no blank lines
// left behind.
const QString kFooter = u"\n\n---\n_This is an automatic answer written by AI. A person on the team will read your ticket._"_s;

// One entry of the list route's answer. The update time is the same for all entries, so the order
// of rows in a test can't come from sorting by time.
Json summary(const std::string& id, const std::string& status, const std::string& subject = "Subject")
{
    return Json{{"id", id}, {"subject", subject}, {"category", "technical"}, {"status", status},
                {"updated_at", "2023-11-14T20:00:00Z"}};
}

// The sender is the backend's raw id, such as "device" or "admin", which lets tests pass ids the
// app does not know.
Json message(const std::string& id, const std::string& sender, const std::string& content)
{
    return Json{{"id", id}, {"sender_type", sender}, {"content", content}, {"created_at", "2023-11-14T21:00:00Z"}};
}

// The answer of a single ticket's route. The id inside is "t-1" whatever route it is scripted for,
// including the odd ids of the route test.
Json ticket(Json messages, const std::string& status = "open")
{
    return Json{{"id", "t-1"}, {"device_id", "d-1"}, {"subject", "Videos stop at 99%"}, {"category", "technical"}, {"status", status},
                {"messages", std::move(messages)}};
}

// Every change a view would draw anew for.
struct ModelChanges {
    // Counting starts at construction, so build this after the model has its first rows or the
    // initial fill is counted too.
    explicit ModelChanges(QAbstractItemModel* model)
        : inserted(model, &QAbstractItemModel::rowsInserted)
        , removed(model, &QAbstractItemModel::rowsRemoved)
        , changed(model, &QAbstractItemModel::dataChanged)
        , reset(model, &QAbstractItemModel::modelReset)
    {
    }
    // Counts signals, not rows: two rows appended in one insertion add 1.
    qsizetype count() const { return inserted.size() + removed.size() + changed.size() + reset.size(); }
    QSignalSpy inserted, removed, changed, reset;
};

// Leaves the support screen without failed downloads, so the page test depends on tickets alone.
class NoFailures final : public SupportDownloadsSource {
public:
    QList<DownloadEntity> failedDownloads() const override { return {}; }
};

class NoCookies final : public SupportCookiesSource {
public:
    bool hasCookiesFor(const QString&) const override { return false; }
};

// Flattens the chat to one prefixed string per row, so a single comparison checks order, side and
// text. The system flag is tested first and wins over the mine flag.
QStringList shownTexts(const TicketMessagesModel& model)
{
    QStringList texts;
    for (const TicketChatLine& line : model.lines())
        texts << (line.system ? u"system: "_s : line.mine ? u"mine: "_s : u"theirs: "_s) + line.text;
    return texts;
}

} // namespace

// The expected labels are English text, so the translations are a member and stay in place for as
// long as the test object lives. Qt Test pairs each function with the one of the same name ending
// in _data and runs it once per row.
class SupportTicketsTest : public QObject {
    Q_OBJECT

    EnglishTranslations m_english;

private Q_SLOTS:
    void idsReadAsTheTablesSay_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("statusLabel");
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("categoryLabel");
        QTest::newRow("open, technical") << u"open"_s << u"Open"_s << QRgb(0xFFD73555) << u"technical"_s << u"Technical problem"_s;
        QTest::newRow("waiting, amber") << u"waiting_for_customer"_s << u"Waiting for you"_s << QRgb(0xFFB45309)
                                        << u"feature_request"_s << u"Feature request"_s;
        // An unknown status falls back to a fixed label and grey, while an unknown category is
        // made readable from its id: underscores become spaces, the doubled one gives a single
        // space, and each word gets a capital.
        QTest::newRow("unknown ids") << u"escalated"_s << u"Other"_s << QRgb(0xFF64748B) << u"needs_more__info"_s
                                     << u"Needs More Info"_s;
        // The two fallbacks differ on empty input: a missing status still reads "Other", but a
        // missing category stays empty.
        QTest::newRow("empty ids") << QString() << u"Other"_s << QRgb(0xFF64748B) << QString() << QString();
    }
    void idsReadAsTheTablesSay()
    {
        QFETCH(QString, status);
        QFETCH(QString, statusLabel);
        QFETCH(QRgb, colour);
        QFETCH(QString, category);
        QFETCH(QString, categoryLabel);
        QCOMPARE(ticketStatusLabel(status), statusLabel);
        // Compared as a QRgb value, which includes alpha, so a translucent shade of the right
        // colour would fail.
        QCOMPARE(ticketStatusColor(status, Brand::korvel).rgba(), colour);
        QCOMPARE(ticketCategoryLabel(category), categoryLabel);
    }

    void anUpdateShowsItsAgeForAWeek_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("shown");
        // 6 × 86400 + 23 × 3600 = 601200 seconds, one hour short of the 604800 in a week. Days are
        // cut off, not rounded, so this reads 6 and not 7.
        QTest::newRow("6 days 23 hours") << qint64(6 * 86400 + 23 * 3600) << u"6 d ago"_s;
        // The boundary belongs to the date side: at exactly 604800 seconds the age is gone. The
        // expected day, 7 November 2023, holds only while the fixture's clock stands on 14
        // November 2023.
        QTest::newRow("exactly 7 days: the date") << qint64(7 * 86400) << QLocale().toString(QDate(2023, 11, 7), u"M/d/yyyy"_s);
        // Negative ages are times ahead of the local clock, as when the backend's clock runs fast.
        // Two hours ahead is said plainly, while 30 seconds is small enough to read as now.
        QTest::newRow("2 hours ahead") << qint64(-2 * 3600) << u"in 2 h"_s;
        QTest::newRow("30 s ahead") << qint64(-30) << u"Just now"_s;
    }
    void anUpdateShowsItsAgeForAWeek()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, shown);
        TicketDeskFixture fixture;
        const Instant now = fixture.clock->now();
        // Goes through ISO text because that is the form the function takes, so parsing is tested
        // along with the wording.
        const QString iso = toUtcDateTime(now - std::chrono::seconds(secondsAgo)).toString(Qt::ISODate);
        const auto formatters = fixture.pages().formatters();
        QCOMPARE(ticketUpdatedText(iso, now, *formatters), shown);
        // No time at all shows as it came.
        QCOMPARE(ticketUpdatedText(QString(), now, *formatters), QString());
        // Text that can't be read as a time is also passed through rather than replaced by an
        // empty string.
        QCOMPARE(ticketUpdatedText(u"yesterday"_s, now, *formatters), u"yesterday"_s);
    }

    void aMessageShowsWhatItsAuthorMeant_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("author");
        QTest::addColumn<QString>("visible");
        // The footer is cut because of the author, not because of the text: the next row has the
        // same content from the team and keeps it whole.
        QTest::newRow("automatic loses its footer") << u"ai_agent"_s << u"Try again"_s + kFooter << int(MessageAuthor::automatic)
                                                    << u"Try again"_s;
        QTest::newRow("the team keeps it") << u"admin"_s << u"Try again"_s + kFooter << int(MessageAuthor::team)
                                           << u"Try again"_s + kFooter;
        // Each mask in the content is replaced by the same label, whatever kind of data it stood
        // for, and the words around the masks stay.
        QTest::newRow("masks translated") << u"device"_s << u"key [key removed] mail [email removed]"_s << int(MessageAuthor::you)
                                          << u"key Hidden for your privacy mail Hidden for your privacy"_s;
        // A sender the app does not know is treated as the system, so its message is shown but
        // credited to neither side.
        QTest::newRow("unknown sender") << u"robot"_s << u"hi"_s << int(MessageAuthor::system) << u"hi"_s;
        // The author depends on the content too: a system message that begins as a log tail
        // becomes diagnosticLog, which the chat model leaves out of its rows.
        QTest::newRow("attached log") << u"system"_s << u"Diagnostic log tail: x"_s << int(MessageAuthor::diagnosticLog)
                                      << u"Diagnostic log tail: x"_s;
    }
    void aMessageShowsWhatItsAuthorMeant()
    {
        QFETCH(QString, sender);
        QFETCH(QString, content);
        QFETCH(int, author);
        QFETCH(QString, visible);
        // The author has to be read first, since the visible text depends on it.
        const MessageAuthor read = messageAuthorOf(sender, content);
        QCOMPARE(int(read), author);
        QCOMPARE(visibleMessageText(read, content, u"Hidden for your privacy"_s), visible);
    }

    void theListLoadsInTheBackendsOrder()
    {
        TicketDeskFixture fixture;
        fixture.facade.backend.answerData("GET", "/tickets", Json::array({summary("t-2", "resolved", "Newer"), summary("t-1", "open")}));
        TicketsListModel list(fixture.pages());
        // Holds right after construction because the answer arrives through the event loop, not
        // inside the constructor.
        QCOMPARE(list.state(), TicketsListModel::State::Loading);
        QTRY_COMPARE(list.state(), TicketsListModel::State::Ready);
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.index(0).data(TicketsListModel::ticketIdRole).toString(), u"t-2"_s);
        // The roles give translated labels, not the backend's ids: "resolved" comes out as
        // "Resolved".
        QCOMPARE(list.index(0).data(TicketsListModel::statusRole).toString(), u"Resolved"_s);
        QCOMPARE(list.index(1).data(TicketsListModel::categoryRole).toString(), u"Technical problem"_s);
    }

    void aFailedLoadShowsItsErrorUntilARetryAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The three rows fail at different depths: an error status, a body that is no envelope at
        // all, and a good envelope whose data is an object where a list is expected.
        QTest::newRow("500 with an envelope") << 500 << QByteArray(R"({"success":false,"error":{"code":"INTERNAL","message":"x"}})");
        // The HTML is wrapped in quotes so that Json::parse accepts it as a JSON string. Bare HTML
        // would throw in the test before reaching the model.
        QTest::newRow("HTML with 200") << 200 << QByteArray("\"<html>maintenance</html>\"");
        QTest::newRow("wrong types") << 200 << QByteArray(R"({"success":true,"data":{"id":7}})");
    }
    void aFailedLoadShowsItsErrorUntilARetryAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        TicketDeskFixture fixture;
        fixture.facade.backend.answer("GET", "/tickets", {status, Json::parse(body.toStdString()), {}});
        TicketsListModel list(fixture.pages());
        QTRY_COMPARE(list.state(), TicketsListModel::State::Failed);
        // A failed first load leaves no rows, not even partly read ones.
        QCOMPARE(list.rowCount(), 0);
        fixture.facade.backend.answerData("GET", "/tickets", Json::array({summary("t-1", "open")}));
        list.reload();
        // The error stays until the new answer replaces it.
        QCOMPARE(list.state(), TicketsListModel::State::Failed);
        QTRY_COMPARE(list.state(), TicketsListModel::State::Ready);
        QCOMPARE(list.rowCount(), 1);
    }

    void aMadeTicketReloadsTheListKeepingItsRows()
    {
        TicketDeskFixture fixture;
        fixture.facade.backend.answerData("GET", "/tickets", Json::array({summary("t-1", "open")}));
        TicketsListModel list(fixture.pages());
        QTRY_COMPARE(list.state(), TicketsListModel::State::Ready);
        // A closed dialog that made nothing reads nothing.
        list.newTicket();
        // The dialog opens asynchronously, so the test waits for it before changing what the next
        // dialog does.
        QTRY_COMPARE(fixture.toasts->ticketDialogs, 1);
        fixture.toasts->makesTicket = true;
        fixture.facade.backend.answerData("GET", "/tickets", Json::array({summary("t-2", "open"), summary("t-1", "open")}));
        // Attached after the list is Ready, so any state change it records would come from the
        // reload.
        QSignalSpy states(&list, &TicketsListModel::stateChanged);
        list.newTicket();
        // The old row is still there while the new answer is on its way; the list must not be
        // cleared first.
        QCOMPARE(list.rowCount(), 1);
        QTRY_COMPARE(list.rowCount(), 2);
        // No placeholder on the way.
        QCOMPARE(states.size(), 0);
        // One read at the start and one for the made ticket: the first dialog read nothing,
        // or its read would have come before the second's.
        QCOMPARE(fixture.facade.backend.count("/tickets"), size_t(2));
    }

    // Five messages give four rows. The log tail m2 is left out, so row 2 is m4, whose footer is
    // gone, and the unknown sender's markup in m5 arrives as literal text.
    void theChatShowsEachAuthorItsWay()
    {
        TicketDeskFixture fixture;
        fixture.facade.backend.answerData("GET", "/tickets/t-1",
                                          ticket(Json::array({message("m1", "device", "It stops"),
                                                              message("m2", "system", "Diagnostic log tail: secret lines"),
                                                              message("m3", "system", "Ticket reopened"),
                                                              message("m4", "ai_agent", "Update the tools" + kFooter.toStdString()),
                                                              message("m5", "martian", "<b>x</b>")})));
        TicketChatModel chat(fixture.pages(), u"t-1"_s);
        QTRY_COMPARE(chat.state(), TicketChatModel::State::Ready);
        QCOMPARE(chat.subject(), u"Videos stop at 99%"_s);
        QCOMPARE(chat.status(), u"Open"_s);
        QCOMPARE(shownTexts(*chat.messages()), (QStringList{u"mine: It stops"_s, u"system: Ticket reopened"_s,
                                                            u"theirs: Update the tools"_s, u"system: <b>x</b>"_s}));
        QVERIFY(chat.messages()->lines().at(2).caption.startsWith(u"Automatic reply · "_s));
        QVERIFY(chat.messages()->lines().at(0).caption.startsWith(u"You · "_s));
    }

    void reloadsComeEveryThreeSecondsAndChangeOnlyWhatChanged()
    {
        TicketDeskFixture fixture;
        Json many = Json::array();
        // Even numbers are the user's and odd ones the team's, so m499 is the team's and both
        // sides are present in the long list.
        for (int i = 0; i < 500; ++i)
            many.push_back(message("m" + std::to_string(i), i % 2 ? "admin" : "device", "line " + std::to_string(i)));
        fixture.facade.backend.answerData("GET", "/tickets/t-1", ticket(many));
        // Held by pointer so the test can destroy the chat while the fixture and its timers live
        // on.
        auto chat = std::make_unique<TicketChatModel>(fixture.pages(), u"t-1"_s);
        QTRY_COMPARE(chat->messages()->rowCount(), 500);
        ModelChanges changes(chat->messages());
        // Counts finished reads apart from row changes. Without it, the check for zero changes
        // could pass before the reload had been answered.
        QSignalSpy reads(chat.get(), &TicketChatModel::ticketChanged);
        fixture.timers->advance(3s);
        // Each finished read says so, changed or not.
        QTRY_COMPARE(reads.size(), 1);
        // One read on construction and one from the timer.
        QCOMPARE(fixture.facade.backend.count("/tickets/t-1"), size_t(2));
        QCOMPARE(changes.count(), 0);
        // A new reply from the team is one insertion at the end.
        many.push_back(message("m500", "admin", "Fixed"));
        fixture.facade.backend.answerData("GET", "/tickets/t-1", ticket(many));
        fixture.timers->advance(3s);
        QTRY_COMPARE(changes.inserted.size(), 1);
        QCOMPARE(changes.count(), 1);
        // Argument 1 of rowsInserted is the first new row. With 500 rows numbered 0 to 499, an
        // append starts at 500.
        QCOMPARE(changes.inserted.at(0).at(1).toInt(), 500);
        // Leaving the page stops the reloads.
        chat.reset();
        // A timer left behind would keep asking the backend for a ticket nobody is looking at.
        QCOMPARE(fixture.timers->pendingCount(), size_t(0));
    }

    // Lines written "id=text"; the signals a view sees going from `before` to `after`.
    void aReloadChangesOnlyTheRowsThatChanged_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QList<int>>("expected"); // inserted, removed, changed, reset
        const QStringList abc{u"a=1"_s, u"b=2"_s, u"c=3"_s};
        QTest::newRow("unchanged") << abc << abc << QList<int>{0, 0, 0, 0};
        // Neighbouring new rows are announced together, so two rows make one insertion.
        QTest::newRow("two at the end") << abc << (abc + QStringList{u"d=4"_s, u"e=5"_s}) << QList<int>{1, 0, 0, 0};
        QTest::newRow("into an empty list") << QStringList() << abc << QList<int>{1, 0, 0, 0};
        // The edit of b and the append of d are reported separately, each with its own signal;
        // rows a and c stay untouched.
        QTest::newRow("an edited row and one more") << abc << QStringList{u"a=1"_s, u"b=two"_s, u"c=3"_s, u"d=4"_s}
                                                    << QList<int>{1, 0, 1, 0};
        QTest::newRow("one in the middle") << abc << QStringList{u"a=1"_s, u"x=9"_s, u"b=2"_s, u"c=3"_s} << QList<int>{1, 0, 0, 0};
        QTest::newRow("one gone") << abc << QStringList{u"a=1"_s, u"c=3"_s} << QList<int>{0, 1, 0, 0};
        // The same ids in another order fall back to a full reset instead of a series of moves or
        // removals.
        QTest::newRow("reordered") << abc << QStringList{u"b=2"_s, u"a=1"_s, u"c=3"_s} << QList<int>{0, 0, 0, 1};
    }
    void aReloadChangesOnlyTheRowsThatChanged()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QList<int>, expected);
        const auto linesOf = [](const QStringList& written) {
            QList<TicketChatLine> lines;
            // Splits at the first equals sign: "b=two" gives the id b and the text two. The other
            // fields are equal on both sides, so only id and text can differ.
            for (const QString& line : written)
                lines.append({line.section(u'=', 0, 0), false, false, {}, line.section(u'=', 1), false});
            return lines;
        };
        TicketMessagesModel model(nullptr);
        model.apply(linesOf(before));
        // Created between the two calls to apply, so filling the model with the first list is not
        // counted.
        ModelChanges changes(&model);
        model.apply(linesOf(after));
        QCOMPARE((QList<int>{int(changes.inserted.size()), int(changes.removed.size()), int(changes.changed.size()),
                             int(changes.reset.size())}),
                 expected);
        // The right signals with the wrong rows would still pass the check above, so the contents
        // are compared as well.
        QCOMPARE(model.lines(), linesOf(after));
    }

    void aFailedReloadKeepsTheMessagesUnderAnErrorLine()
    {
        TicketDeskFixture fixture;
        fixture.facade.backend.answerData("GET", "/tickets/t-1", ticket(Json::array({message("m1", "admin", "Hello")})));
        TicketChatModel chat(fixture.pages(), u"t-1"_s);
        QTRY_COMPARE(chat.state(), TicketChatModel::State::Ready);
        fixture.facade.backend.answer("GET", "/tickets/t-1", {503, Json{{"success", false}}, {}});
        fixture.timers->advance(3s);
        // A failed reload is a flag of its own beside the state. The state stays Ready, which is
        // what keeps the messages on screen.
        QTRY_VERIFY(chat.reloadFailed());
        QCOMPARE(chat.state(), TicketChatModel::State::Ready);
        QCOMPARE(chat.messages()->rowCount(), 1);
        fixture.facade.backend.answerData("GET", "/tickets/t-1", ticket(Json::array({message("m1", "admin", "Hello")})));
        // A reload asked for by hand clears the error without waiting for the next three-second
        // turn.
        chat.reload();
        QTRY_VERIFY(!chat.reloadFailed());
    }

    void aTicketThatNeverLoadedShowsTheErrorAndKeepsTrying()
    {
        TicketDeskFixture fixture;
        fixture.facade.backend.answer("GET", "/tickets/t-1", {500, Json{{"success", false}}, {}});
        TicketChatModel chat(fixture.pages(), u"t-1"_s);
        QTRY_COMPARE(chat.state(), TicketChatModel::State::Failed);
        fixture.facade.backend.answerData("GET", "/tickets/t-1", ticket(Json::array()));
        // The timer runs even though no load has succeeded yet, so the chat recovers without the
        // user doing anything.
        fixture.timers->advance(3s);
        QTRY_COMPARE(chat.state(), TicketChatModel::State::Ready);
        // A ticket without messages is Ready with zero rows, not a failure.
        QCOMPARE(chat.messages()->rowCount(), 0);
    }

    void aReplyIsSentTrimmedAndShowsAtOnce()
    {
        TicketDeskFixture fixture;
        // The team's last message, m2, is followed by a system message on purpose: the cursor
        // check at the end can then tell the two apart.
        fixture.facade.backend.answerData("GET", "/tickets/t-1",
                                          ticket(Json::array({message("m1", "device", "It stops"), message("m2", "admin", "Which site?"),
                                                              message("m3", "system", "Assigned")}),
                                                 "closed"));
        TicketChatModel chat(fixture.pages(), u"t-1"_s);
        QTRY_COMPARE(chat.state(), TicketChatModel::State::Ready);
        // Only spaces: nothing is sent.
        chat.setDraft(u"   "_s);
        chat.send();
        QVERIFY(!chat.sending());
        // A closed ticket still takes a reply; the backend decides.
        fixture.facade.backend.answerData("POST", "/tickets/t-1/messages", message("m9", "device", "YouTube"));
        QSignalSpy sent(&chat, &TicketChatModel::replySent);
        chat.setDraft(u"  YouTube  "_s);
        chat.send();
        QVERIFY(chat.sending());
        // A second send while the first is under way does nothing, as with a double click. The
        // single POST counted below proves it.
        chat.send();
        QTRY_COMPARE(sent.size(), 1);
        const auto posts = fixture.facade.backend.requests("/tickets/t-1/messages");
        QCOMPARE(posts.size(), size_t(1));
        QCOMPARE(posts.front().body.value("content", ""), std::string("YouTube"));
        // The draft is emptied once the backend has taken the reply, not when the send starts.
        QCOMPARE(chat.draft(), QString());
        QVERIFY(!chat.sending());
        // Shown at once, though the reload has not brought it yet, and once when it does.
        QCOMPARE(shownTexts(*chat.messages()).last(), u"mine: YouTube"_s);
        fixture.facade.backend.answerData("GET", "/tickets/t-1",
                                          ticket(Json::array({message("m1", "device", "It stops"), message("m2", "admin", "Which site?"),
                                                              message("m3", "system", "Assigned"), message("m9", "device", "YouTube")})));
        // No timer is advanced here, so the second read is started by the reply itself.
        QTRY_COMPARE(fixture.facade.backend.count("/tickets/t-1"), size_t(2));
        // The reply came back from the POST as m9 and the reload brings m9 again. It has to stay
        // one row: 3 old messages plus 1 makes 4, where a duplicate would make 5.
        QTRY_COMPARE(chat.messages()->rowCount(), 4);
        // The poller watches the ticket from the team's last message on.
        const auto cursors = ReplyCursors::parse(fixture.preferences->getString(ReplyCursors::kPreferenceKey));
        // Neither the system's m3 nor the user's own m9 moves the cursor, though both are newer
        // than m2.
        QCOMPARE(cursors.of(u"t-1"_s), std::optional<QString>(u"m2"_s));
    }

    void textTypedDuringTheSendStays()
    {
        TicketDeskFixture fixture;
        fixture.facade.backend.answerData("GET", "/tickets/t-1", ticket(Json::array()));
        fixture.facade.backend.answerData("POST", "/tickets/t-1/messages", message("m1", "device", "first"));
        TicketChatModel chat(fixture.pages(), u"t-1"_s);
        QTRY_COMPARE(chat.state(), TicketChatModel::State::Ready);
        chat.setDraft(u"first"_s);
        chat.send();
        // The draft no longer equals what was sent, so success must not clear it. The whole new
        // text stays, including the part already sent.
        chat.setDraft(u"first and more"_s);
        QTRY_VERIFY(!chat.sending());
        QCOMPARE(chat.draft(), u"first and more"_s);
        QCOMPARE(chat.messages()->rowCount(), 1);
    }

    void aRefusedReplyKeepsItsText()
    {
        TicketDeskFixture fixture;
        fixture.facade.backend.answerData("GET", "/tickets/t-1", ticket(Json::array()));
        fixture.facade.backend.answer("POST", "/tickets/t-1/messages",
                                      {403, Json{{"success", false}, {"error", {{"code", "TICKET_CLOSED"}, {"message", "closed"}}}}, {}});
        TicketChatModel chat(fixture.pages(), u"t-1"_s);
        QTRY_COMPARE(chat.state(), TicketChatModel::State::Ready);
        QSignalSpy failed(&chat, &TicketChatModel::replyFailed);
        chat.setDraft(u"Still broken"_s);
        chat.send();
        QTRY_COMPARE(failed.size(), 1);
        // Unlike a reply that was accepted, a refused one leaves the draft in place, so the user
        // can try again without retyping.
        QCOMPARE(chat.draft(), u"Still broken"_s);
        QVERIFY(!chat.sending());
        // Exactly one toast, with the app's own wording and not the message from the backend's
        // error.
        QCOMPARE(fixture.toasts->errors, QStringList{u"Your reply wasn't sent. Please try again."_s});
        // The refused text must not appear as a row, since no message exists for it.
        QCOMPARE(chat.messages()->rowCount(), 0);
    }

    // Put into the path as they are, "a?b" would end the path at a and turn b into a query, and
    // ".." would resolve to the list route. The second column is the route such a request would
    // reach.
    void aTicketIdStaysOneSegmentOfItsRoute_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("elsewhere");
        QTest::newRow("a query") << u"a?b"_s << u"/tickets/a"_s;
        QTest::newRow("the parent") << u".."_s << u"/tickets"_s;
    }
    void aTicketIdStaysOneSegmentOfItsRoute()
    {
        QFETCH(QString, id);
        QFETCH(QString, elsewhere);
        TicketDeskFixture fixture;
        // Scripted under the raw id, which the escaped request may or may not match. The test
        // accepts Ready or Failed and checks only where no request went.
        fixture.facade.backend.answerData("GET", "/tickets/" + id.toStdString(), ticket(Json::array()));
        TicketChatModel chat(fixture.pages(), id);
        // Wherever the desk routes it, never to the other route.
        QTRY_VERIFY(chat.state() != TicketChatModel::State::Loading);
        QCOMPARE(fixture.facade.backend.count(elsewhere.toStdString()), size_t(0));
        QCOMPARE(fixture.facade.backend.count("/"), size_t(0));
        // No id at all asks nothing.
        const auto empty = waitTask(fixture.desk->ticket(QString(), false));
        // An empty id would leave the path "/tickets/", so the desk fails the task before sending
        // a request.
        QVERIFY(empty.isFailure());
        QCOMPARE(fixture.facade.backend.count("/tickets/"), size_t(0));
    }

    void thePagesShow_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void thePagesShow()
    {
        QFETCH(bool, dark);
        TicketDeskFixture fixture;
        Json tickets = Json::array();
        // Five known statuses and an unknown one, each with a subject long enough to test how a
        // row handles text that does not fit.
        for (const char* status : {"open", "in_progress", "waiting_for_customer", "resolved", "closed", "escalated"})
            tickets.push_back(summary(std::string("t-") + status, status,
                                      std::string("Downloads from ") + status + " stop at ninety-nine percent every single time I try"));
        // A subject with markup, so the screenshot shows how the row draws it.
        tickets.push_back(summary("t-html", "open", "<b>x</b><img src=x>"));
        fixture.facade.backend.answerData("GET", "/tickets", tickets);
        fixture.facade.backend.answerData("GET", "/tickets/t-open",
                                          ticket(Json::array({message("m1", "device", "Videos stop at 99% on every site."),
                                                              message("m2", "system", "Ticket assigned"),
                                                              message("m3", "admin", "Which version of the tools do you have? [token removed]"),
                                                              message("m4", "ai_agent", "Try Repair tools in Settings." + kFooter.toStdString())})));
        // The parts are given by position, so their order must follow the order of the fields in
        // Parts.
        const auto screenParts = SupportScreenModel::Parts{std::make_shared<NoFailures>(),
                                                           std::make_shared<DismissedFailuresStore>(fixture.preferences),
                                                           std::make_shared<ErrorDiagnostics>(std::nullopt, fixture.clock),
                                                           fixture.toasts, std::make_shared<StateCell<QString>>(),
                                                           std::make_shared<NoCookies>()};
        // Declared before the view, so it is destroyed after it; the pages hold this host for as
        // long as they exist.
        SupportScreenHost host(screenParts, fixture.pages());
        QByteArray scene = kThemedHostScene;
        // QByteArray::replace does nothing when the text is not found. If the shared scene changes
        // its import or colour line, these edits are silently skipped and the pages are missing.
        scene.replace("import Korvel.L10n\n", "import Korvel.L10n\nimport Korvel.Support\nimport QtQuick.Controls\n");
        // Turns the plain scene into a small app: a stack that starts on the list and pushes the
        // chat when a row asks to open a ticket, passing its id on.
        scene.replace("    color: Theme.roles.background\n",
                      "    id: root\n    color: Theme.roles.background\n    required property SupportScreenHost host\n"
                      "    StackView { id: pages; objectName: \"pages\"; anchors.fill: parent; initialItem: list }\n"
                      "    Component { id: list; TicketsListPage { host: root.host; onOpenTicket: id => pages.push(chat, {ticketId: id}) } }\n"
                      "    Component { id: chat; TicketChatPage { host: root.host } }\n");
        auto view = makeView(scene, {{u"dark"_s, dark}, {u"host"_s, QVariant::fromValue(&host)}}, QSize(1000, 640));
        QVERIFY(view);
        QVERIFY(waitForItem(*view, u"ticket_row_t-escalated"_s));
        // The tag is part of the file name, so the light and dark runs don't overwrite each
        // other's pictures.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(saveWindowShot(*view, screenshotFolder() + u"/support_tickets_"_s + tag + u".png"_s));
        click(findItem(view->contentItem(), u"ticket_row_t-open"_s));
        QQuickItem* subject = waitForItem(*view, u"ticket-chat-subject"_s);
        QVERIFY(subject);
        QTRY_VERIFY(subject->isVisible());
        QVERIFY(waitForItem(*view, u"ticket_msg_m4"_s));
        // The stack is busy while its push transition runs. Saving earlier would catch the two
        // pages halfway through the change.
        QTRY_VERIFY(!findItem(view->contentItem(), u"pages"_s)->property("busy").toBool());
        QVERIFY(saveWindowShot(*view, screenshotFolder() + u"/support_ticket_chat_"_s + tag + u".png"_s));
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in this .cpp;
// without it the class's meta-object code would not be linked in.
KORVEL_TEST_CLASS(SupportTicketsTest);
#include "tst_support_tickets.moc"
