/*
 * Runs the assistant's screen, chat and history models against a fake backend, without any view. A
 * test queues answers, calls the model as a view would, waits with QTRY_ macros while the event
 * loop delivers the replies, and then checks signals, toasts and the requests that were sent. The
 * screen model creates the chat and history models as its state changes mode, and the state
 * outlives them. Timers and clipboard are fakes too, so times are reached by advancing them and
 * not by waiting.
 */
#include "assistant_fixture.h"
#include "features/assistant/presentation/assistant_history_model.h"
#include "features/assistant/presentation/assistant_session_loader.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using Mode = AssistantState::ViewMode;

// Tests build their own Fixture, so queued answers, counted requests and toasts do not carry over
// from one to the next.
class AssistantModelsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startOpensTheNewSession()
    {
        Fixture f;
        // The spy has to exist before openChat(), since the list is invalidated while the new
        // session is being opened.
        QSignalSpy invalidated(f.screen.state(), &AssistantState::sessionsInvalidated);
        AssistantChatModel* chat = f.openChat();
        QVERIFY(chat);
        const auto posts = f.facade.backend.requests("/assistant/sessions");
        QCOMPARE(posts.size(), size_t(1));
        // The question is the whole body; an extra field would fail the comparison.
        QVERIFY(posts[0].body == Json({{"message", "hi"}}));
        QCOMPARE(f.screen.state()->mode(), Mode::Chat);
        QCOMPARE(f.screen.state()->activeSessionId(), QStringLiteral("s-1"));
        QCOMPARE(invalidated.size(), 1);
        QCOMPARE(chat->session()->title(), QStringLiteral("Speed"));
        // Row 0 is the user's question and row 1 the answer, in the order the session lists them.
        QVERIFY(chat->messages()->index(0).data(AssistantMessagesModel::fromUserRole).toBool());
        QVERIFY(!chat->messages()->index(1).data(AssistantMessagesModel::fromUserRole).toBool());
    }

    void aFailedStartKeepsTheWelcomeAndGivesTheQuestionBack()
    {
        Fixture f;
        f.facade.backend.answer("POST", "/assistant/sessions", {503, Json{{"success", false}}, {}});
        QSignalSpy failed(&f.screen, &AssistantScreenModel::startFailed);
        f.screen.startNewChat(QStringLiteral("why?"));
        // Asked while the first start is still under way, so it is dropped: one POST goes out, and
        // the question handed back is "why?" and not "again".
        f.screen.startNewChat(QStringLiteral("again"));
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].toString(), QStringLiteral("why?"));
        QCOMPARE(f.toasts->shown, QStringList{u"error assistant.loadError"_qs});
        // The mode changes only once a session exists, so after a refusal the welcome is still
        // there to take the question back.
        QCOMPARE(f.screen.state()->mode(), Mode::Welcome);
        QVERIFY(!f.screen.starting());
        QCOMPARE(countOf(f.facade.backend, "POST", "/assistant/sessions"), size_t(1));
    }

    // A send makes one POST and then one fresh read of the session. The GET count reaches 2
    // because openChat() has already read it once.
    void aSendIsOnePostAndOneRead()
    {
        Fixture f;
        AssistantChatModel* chat = f.openChat();
        QVERIFY(chat);
        f.facade.backend.answerData("POST", "/assistant/sessions/s-1/messages",
                                    {{"user_message", message("m3", "user", "more")},
                                     {"assistant_message", message("m4", "assistant", "ok")}});
        QSignalSpy sent(chat, &AssistantChatModel::sent);
        // The text is trimmed before it is sent, so the body holds "more". The second call comes
        // while sending() is true and is ignored.
        chat->send(QStringLiteral(" more "));
        chat->send(QStringLiteral("more"));
        QVERIFY(chat->sending());
        QTRY_COMPARE(sent.size(), 1);
        QTRY_COMPARE(countOf(f.facade.backend, "GET", "/assistant/sessions/s-1"), size_t(2));
        const auto posts = f.facade.backend.requests("/assistant/sessions/s-1/messages");
        QCOMPARE(posts.size(), size_t(1));
        QVERIFY(posts[0].body == Json({{"message", "more"}}));
        QVERIFY(!chat->sending());
    }

    // The count of moving dots is 0 when idle, 1 as soon as a send begins, 2 after 200 ms and 3
    // after 400 ms, and it falls back to 0 with the reply.
    void theDotsJoin200MsApartWhileTheMessageIsOnItsWay()
    {
        Fixture f;
        AssistantChatModel* chat = f.openChat();
        QVERIFY(chat);
        f.facade.backend.answerData("POST", "/assistant/sessions/s-1/messages",
                                    {{"user_message", message("m3", "user", "more")},
                                     {"assistant_message", message("m4", "assistant", "ok")}});
        QCOMPARE(chat->dotsStarted(), 0);
        chat->send(QStringLiteral("more"));
        QCOMPARE(chat->dotsStarted(), 1);
        // Only the fake timers move here. The test does not wait for the reply until QTRY_VERIFY
        // below, so the message is still on its way during all three steps.
        f.timers->advance(std::chrono::milliseconds(199));
        QCOMPARE(chat->dotsStarted(), 1);
        f.timers->advance(std::chrono::milliseconds(1));
        QCOMPARE(chat->dotsStarted(), 2);
        f.timers->advance(std::chrono::milliseconds(200));
        QCOMPARE(chat->dotsStarted(), 3);
        QTRY_VERIFY(!chat->sending());
        QCOMPARE(chat->dotsStarted(), 0);
        // A send answered before the last dot's start leaves nothing behind to start it.
        chat->send(QStringLiteral("again"));
        QTRY_VERIFY(!chat->sending());
        // 400 ms would cover the starts of both later dots, had either timer survived the reply.
        f.timers->advance(std::chrono::milliseconds(400));
        QCOMPARE(chat->dotsStarted(), 0);
    }

    // A refusal returns the typed text through sendFailed, so the input can be filled again. The
    // session is not read again: the one GET is the one from openChat().
    void aRefusedSendGivesTheTextBack()
    {
        Fixture f;
        AssistantChatModel* chat = f.openChat();
        QVERIFY(chat);
        f.facade.backend.answer("POST", "/assistant/sessions/s-1/messages", {500, Json{{"success", false}}, {}});
        QSignalSpy failed(chat, &AssistantChatModel::sendFailed);
        chat->send(QStringLiteral("lost?"));
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].toString(), QStringLiteral("lost?"));
        QCOMPARE(f.toasts->shown, QStringList{u"error assistant.loadError"_qs});
        QCOMPARE(countOf(f.facade.backend, "GET", "/assistant/sessions/s-1"), size_t(1));
        QVERIFY(!chat->sending());
    }

    // Reloading compares the new messages with the rows already there. Equal messages raise no
    // model signal and a new one raises only rowsInserted; a reset would make a view throw away
    // its items and build them again.
    void anUnchangedReloadChangesNoRowAndANewAnswerIsInserted()
    {
        Fixture f;
        AssistantChatModel* chat = f.openChat();
        QVERIFY(chat);
        AssistantMessagesModel* rows = chat->messages();
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy loaded(chat->session(), &AssistantSessionLoader::changed);
        f.screen.state()->invalidateSession(QStringLiteral("s-1"));
        // The reload has to finish first. Without this wait the zero below would hold simply
        // because nothing had arrived yet.
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(reset.size() + changed.size() + inserted.size(), 0);
        // The first two messages repeat what the rows already hold, so m3 is the only difference
        // and has to appear as a single insert.
        f.facade.backend.answerData("GET", "/assistant/sessions/s-1",
                                    session("s-1", "active", Json::array({message("m1", "user", "hi"),
                                                                          message("m2", "assistant", "**Yes** `x`"),
                                                                          message("m3", "user", "ok")})));
        f.screen.state()->invalidateSession(QStringLiteral("s-1"));
        QTRY_COMPARE(inserted.size(), 1);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(rows->rowCount(), 3);
    }

    // What is copied is the answer as it was received, with its stars and backticks, not the text
    // the view shows. The row's copied mark stays on through 1999 ms and goes off at 2000 ms.
    void copyPutsTheRawAnswerOnTheClipboardForTwoSeconds()
    {
        Fixture f;
        AssistantChatModel* chat = f.openChat();
        QVERIFY(chat);
        chat->copy(QStringLiteral("m2"));
        QTRY_COMPARE(f.clipboard->written, QStringList{u"**Yes** `x`"_qs});
        // No row is added or removed during the test, so this index stays valid for all three
        // checks.
        const QModelIndex answer = chat->messages()->index(1);
        QVERIFY(answer.data(AssistantMessagesModel::copiedRole).toBool());
        f.timers->advance(std::chrono::milliseconds(1999));
        QVERIFY(answer.data(AssistantMessagesModel::copiedRole).toBool());
        f.timers->advance(std::chrono::milliseconds(1));
        QVERIFY(!answer.data(AssistantMessagesModel::copiedRole).toBool());
    }

    // Hiding the screen drops the chat model but not the state. Showing it again builds a new chat
    // from the remembered mode and session id, and that chat reads the session once more, which
    // makes the second GET.
    void comingBackRestoresTheViewAndReadsAfresh()
    {
        Fixture f;
        QVERIFY(f.openChat());
        AssistantState* state = f.screen.state();
        state->setSearchQuery(QStringLiteral("spe"));
        state->setHistoryFilter(AssistantState::HistoryFilter::Escalated);
        state->setSelectedSessionId(QStringLiteral("s-1"));
        f.screen.setShown(false);
        QVERIFY(!f.screen.chat());
        f.screen.setShown(true);
        QVERIFY(f.screen.chat());
        QCOMPARE(state->mode(), Mode::Chat);
        QCOMPARE(state->activeSessionId(), QStringLiteral("s-1"));
        QCOMPARE(state->searchQuery(), QStringLiteral("spe"));
        QCOMPARE(state->historyFilter(), AssistantState::HistoryFilter::Escalated);
        QCOMPARE(state->selectedSessionId(), QStringLiteral("s-1"));
        QTRY_COMPARE(countOf(f.facade.backend, "GET", "/assistant/sessions/s-1"), size_t(2));
    }

    void aSessionWithoutMessagesCountsNone()
    {
        Fixture f;
        Json bare = session("s-1", "closed", Json::array());
        // The key is removed altogether, which is not the same as an empty array. The loader must
        // still become ready, with no messages and no previews, and with the status it did
        // receive.
        bare.erase("messages");
        f.facade.backend.answerData("GET", "/assistant/sessions/s-1", bare);
        f.screen.continueChat(QStringLiteral("s-1"));
        AssistantChatModel* chat = f.screen.chat();
        QVERIFY(chat);
        QTRY_COMPARE(chat->session()->loadState(), AssistantSessionLoader::State::Ready);
        QCOMPARE(chat->session()->messageCount(), 0);
        QVERIFY(chat->session()->previews().isEmpty());
        QCOMPARE(chat->messages()->rowCount(), 0);
        QCOMPARE(chat->session()->status(), QStringLiteral("closed"));
    }

    // Chat mode needs an active session id. With none there is no chat model to hand out, and the
    // state turns back to the welcome, possibly only after the event loop has run.
    void aChatWithoutASessionTurnsToTheWelcome()
    {
        Fixture f;
        f.screen.state()->setMode(Mode::Chat);
        QVERIFY(!f.screen.chat());
        QTRY_COMPARE(f.screen.state()->mode(), Mode::Welcome);
    }

    void historyFiltersTheListItRead()
    {
        Fixture f;
        const QString now = toUtcDateTime(f.clock->now()).toString(Qt::ISODate);
        // The second session has no status and a time that cannot be parsed. It still becomes a
        // row: it counts as active, lands in the oldest group and shows its time text as it came.
        f.facade.backend.answerData("GET", "/assistant/sessions",
                                    Json::array({{{"id", "a"}, {"title", "Speed tips"}, {"status", "escalated"},
                                                  {"updated_at", now.toStdString()}},
                                                 {{"id", "b"}, {"title", "other"}, {"updated_at", "garbled"}}}));
        f.screen.switchToHistory();
        AssistantHistoryModel* history = f.screen.history();
        QVERIFY(history);
        QTRY_COMPARE(history->loadState(), AssistantHistoryModel::State::Ready);
        QCOMPARE(history->rowCount(), 2);
        QCOMPARE(history->index(0).data(AssistantHistoryModel::groupRole).toString(), QStringLiteral("assistant.today"));
        QCOMPARE(history->index(1).data(AssistantHistoryModel::groupRole).toString(), QStringLiteral("assistant.older"));
        QCOMPARE(history->index(1).data(AssistantHistoryModel::timeRole).toString(), QStringLiteral("garbled"));
        QVERIFY(history->index(1).data(AssistantHistoryModel::activeRole).toBool());
        // Search and filter narrow the rows already held. "SPEED" leaves only "Speed tips", and
        // with the query cleared the escalated filter leaves that same session.
        f.screen.state()->setSearchQuery(QStringLiteral("SPEED"));
        QCOMPARE(history->rowCount(), 1);
        f.screen.state()->setSearchQuery({});
        f.screen.state()->setHistoryFilter(AssistantState::HistoryFilter::Escalated);
        QCOMPARE(history->rowCount(), 1);
        // Still one GET after three changes of query and filter, so none of them went back to the
        // backend.
        QCOMPARE(countOf(f.facade.backend, "GET", "/assistant/sessions"), size_t(1));
    }

    void historyFailureThenRetry()
    {
        Fixture f;
        // A successful envelope whose data is an object where a list belongs. It must count as a
        // failure and not as an empty history.
        f.facade.backend.answer("GET", "/assistant/sessions", {200, Json{{"success", true}, {"data", {{"not", "a list"}}}}, {}});
        f.screen.switchToHistory();
        AssistantHistoryModel* history = f.screen.history();
        QTRY_COMPARE(history->loadState(), AssistantHistoryModel::State::Failed);
        // An empty list is a valid answer: the retry ends in Ready with no rows, which the view
        // can tell apart from Failed.
        f.facade.backend.answerData("GET", "/assistant/sessions", Json::array());
        history->reload();
        QTRY_COMPARE(history->loadState(), AssistantHistoryModel::State::Ready);
        QCOMPARE(history->rowCount(), 0);
    }

    // Both rows end in success and send the trimmed subject "Slow". They differ in the toast,
    // which is shown only when the answer carries a ticket id.
    void escalation_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<bool>("withTicket");
        QTest::addColumn<QStringList>("toasts");
        QTest::newRow("with a ticket") << "  Slow  " << true << QStringList{"success assistant.escalatedSuccess"};
        QTest::newRow("no ticket id") << "Slow" << false << QStringList();
    }
    void escalation()
    {
        QFETCH(QString, subject);
        QFETCH(bool, withTicket);
        QFETCH(QStringList, toasts);
        Fixture f;
        QVERIFY(f.openChat());
        // The ticket id is present but null by default, so the row without a ticket tests a null
        // value and not a missing key.
        Json answer{{"session", session("s-1", "escalated", Json::array())}, {"ticket_id", nullptr}};
        if (withTicket)
            answer["ticket_id"] = "t-1";
        f.facade.backend.answerData("POST", "/assistant/sessions/s-1/escalate", answer);
        // Replaces the answer for reading the session as well, so a fresh read after the
        // escalation does not bring the old status back.
        f.facade.backend.answerData("GET", "/assistant/sessions/s-1", session("s-1", "escalated", Json::array()));
        QSignalSpy finished(&f.screen, &AssistantScreenModel::escalationFinished);
        f.screen.escalate(QStringLiteral("s-1"), subject);
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(finished[0][0].toBool());
        QVERIFY(f.facade.backend.requests("/assistant/sessions/s-1/escalate")[0].body == Json({{"subject", "Slow"}}));
        QTRY_COMPARE(f.screen.chat()->session()->status(), QStringLiteral("escalated"));
        QCOMPARE(f.toasts->shown, toasts);
    }

    // The desk refuses each action: the person is told once, by a toast or by
    // the view's error state, and the client reports the failure at most once.
    void eachFailedActionIsToldOnce_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("status");
        // Two kinds of failure times five actions give ten rows, named for example "refused send"
        // or "html open". The html kind arrives with status 200, so only its content shows that it
        // failed.
        for (const int status : {500, 200}) {
            const QByteArray kind = status == 500 ? "refused" : "html";
            for (const char* action : {"start", "send", "escalate", "history", "open"})
                QTest::newRow(kind + ' ' + action) << QString::fromLatin1(action) << status;
        }
    }
    void eachFailedActionIsToldOnce()
    {
        QFETCH(QString, action);
        QFETCH(int, status);
        Fixture f;
        // A refusal in the desk's envelope, or a page of HTML where JSON belongs.
        const FakeBackend::Answer refusal = status == 500
                                                ? FakeBackend::Answer{500, Json{{"success", false}}, {}}
                                                : FakeBackend::Answer{200, Json("<html><body>Gateway</body></html>"),
                                                                      {{"Content-Type", "text/html"}}};
        // Counts what has been reported so far. It is a function because the number is needed both
        // before the action and at the end.
        const auto reports = [&f] { return f.facade.backend.reporter->captures.size(); };
        size_t reportsBefore = 0;
        // Set for history and open, whose failure shows in the model's load state. The other three
        // actions have to tell it by toast.
        bool errorShown = false;
        if (action == u"start"_qs) {
            f.facade.backend.answer("POST", "/assistant/sessions", refusal);
            QSignalSpy failed(&f.screen, &AssistantScreenModel::startFailed);
            f.screen.startNewChat(QStringLiteral("why?"));
            QTRY_COMPARE(failed.size(), 1);
        } else if (action == u"history"_qs) {
            f.facade.backend.answer("GET", "/assistant/sessions", refusal);
            f.screen.switchToHistory();
            QTRY_VERIFY(f.screen.history()->loadState() == AssistantHistoryModel::State::Failed);
            errorShown = true;
        } else if (action == u"open"_qs) {
            f.facade.backend.answer("GET", "/assistant/sessions/s-2", refusal);
            f.screen.continueChat(QStringLiteral("s-2"));
            QVERIFY(f.screen.chat());
            QTRY_VERIFY(f.screen.chat()->session()->loadState() == AssistantSessionLoader::State::Failed);
            errorShown = true;
        } else {
            AssistantChatModel* chat = f.openChat();
            QVERIFY(chat);
            // Send and escalate need an open chat first. Anything reported while opening it is
            // left out by taking the count here; the other actions start from a new fixture and
            // keep 0.
            reportsBefore = reports();
            if (action == u"send"_qs) {
                f.facade.backend.answer("POST", "/assistant/sessions/s-1/messages", refusal);
                QSignalSpy failed(chat, &AssistantChatModel::sendFailed);
                chat->send(QStringLiteral("more"));
                QTRY_COMPARE(failed.size(), 1);
            } else {
                f.facade.backend.answer("POST", "/assistant/sessions/s-1/escalate", refusal);
                // An escalation's refusal is told only while its dialog is open, so without this
                // line the toast counted below would be missing.
                f.screen.setEscalationOpen(true);
                QSignalSpy finished(&f.screen, &AssistantScreenModel::escalationFinished);
                f.screen.escalate(QStringLiteral("s-1"), QStringLiteral("Slow"));
                QTRY_COMPARE(finished.size(), 1);
                QVERIFY(!finished[0][0].toBool());
            }
        }
        // Toast and error state are added together, so both a silent failure (0) and one told
        // twice (2) break the test. An opened session that fails must give 0 toasts plus 1 error
        // state.
        QCOMPARE(f.toasts->shown.size() + (errorShown ? 1 : 0), qsizetype(1));
        if (!errorShown)
            QCOMPARE(f.toasts->shown, QStringList{u"error assistant.loadError"_qs});
        QVERIFY2(reports() - reportsBefore <= 1, qPrintable(QString::number(reports() - reportsBefore)));
    }

    // Goes through three refusals in turn: a blank subject, a backend failure with the dialog
    // open, and the same failure with it closed. Toasts add up along the way, so the order of the
    // steps matters.
    void escalationRefusals()
    {
        Fixture f;
        // Three spaces trim to nothing. A warning is shown and no request goes out, which the
        // count of one POST further down confirms.
        f.screen.escalate(QStringLiteral("s-1"), QStringLiteral("   "));
        QCOMPARE(f.toasts->shown, QStringList{u"warning assistant.escalateSubjectRequired"_qs});
        f.facade.backend.answer("POST", "/assistant/sessions/s-1/escalate", {500, Json{{"success", false}}, {}});
        f.screen.setEscalationOpen(true);
        QSignalSpy finished(&f.screen, &AssistantScreenModel::escalationFinished);
        f.screen.escalate(QStringLiteral("s-1"), QStringLiteral("Slow"));
        // The second call finds the first still running and is ignored: one POST, one finished
        // signal.
        f.screen.escalate(QStringLiteral("s-1"), QStringLiteral("Slow"));
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!finished[0][0].toBool());
        QCOMPARE(f.facade.backend.count("/assistant/sessions/s-1/escalate"), size_t(1));
        QCOMPARE(f.toasts->shown.last(), QStringLiteral("error assistant.loadError"));
        QVERIFY(!f.screen.escalating());
        // Closed meanwhile: the refusal is not told.
        f.screen.setEscalationOpen(false);
        f.screen.escalate(QStringLiteral("s-1"), QStringLiteral("Slow"));
        // The signal still comes with the dialog closed; only the toast is held back. The total
        // stays at 2, the warning and the one error.
        QTRY_COMPARE(finished.size(), 2);
        QCOMPARE(f.toasts->shown.size(), 2);
    }
};

KORVEL_TEST_CLASS(AssistantModelsTest);
#include "tst_assistant_models.moc"
