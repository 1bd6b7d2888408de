#include "backend_fixture.h"
#include "core/services/clipboard/clipboard_service.h"
#include "core/utils/format/formatters.h"
#include "features/assistant/domain/assistant_toasts.h"
#include "features/assistant/presentation/assistant_chat_model.h"
#include "features/assistant/presentation/assistant_history_model.h"
#include "features/assistant/presentation/assistant_messages_model.h"
#include "features/assistant/presentation/assistant_screen_model.h"
#include "features/assistant/presentation/assistant_session_loader.h"
#include "features/assistant/presentation/assistant_state.h"
#include "features/assistant/wiring/backend_assistant_desk.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using Mode = AssistantState::ViewMode;

namespace {

class RecordingToasts final : public AssistantToasts {
public:
    QStringList shown;
    void success(const QString& key) override { shown << u"success "_qs + key; }
    void warning(const QString& key) override { shown << u"warning "_qs + key; }
    void error(const QString& key) override { shown << u"error "_qs + key; }
};

class RecordingClipboard final : public ClipboardService {
public:
    QStringList written;
    QCoro::Task<bool> setText(QString text) override
    {
        written << text;
        co_return true;
    }
};

Json message(const std::string& id, const std::string& role, const std::string& content)
{
    return {{"id", id}, {"role", role}, {"content", content}, {"created_at", "2023-11-14T22:13:20Z"}};
}

Json session(const std::string& id, const std::string& status, Json messages)
{
    return {{"id", id}, {"device_id", "d-1"}, {"title", "Speed"}, {"status", status}, {"created_at", "2023-11-14T22:00:00Z"},
            {"messages", std::move(messages)}};
}

size_t countOf(const FakeBackend& backend, const std::string& method, const std::string& path)
{
    size_t count = 0;
    for (const auto& seen : backend.requests(path))
        count += seen.method == method;
    return count;
}

struct Fixture {
    FacadeFixture facade;
    std::shared_ptr<RecordingToasts> toasts = std::make_shared<RecordingToasts>();
    std::shared_ptr<RecordingClipboard> clipboard = std::make_shared<RecordingClipboard>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    AssistantScreenModel screen{parts()};

    Fixture()
    {
        facade.backend.answerData("POST", "/assistant/sessions", session("s-1", "active", Json::array()));
        facade.backend.answerData("GET", "/assistant/sessions/s-1",
                                  session("s-1", "active", Json::array({message("m1", "user", "hi"),
                                                                        message("m2", "assistant", "**Yes** `x`")})));
        screen.setShown(true);
    }
    AssistantParts parts()
    {
        const CountedTextLookup counted = [](const QString& key, qint64 count, const QMap<QString, QString>&) {
            return key + u':' + QString::number(count);
        };
        return {std::make_shared<BackendAssistantDesk>(facade.service()),
                toasts,
                clipboard,
                timers,
                clock,
                std::make_shared<Formatters>(QLocale::c(), [](const QString& key, const QMap<QString, QString>&) { return key; },
                                             clock, counted),
                counted};
    }
    AssistantChatModel* openChat()
    {
        screen.startNewChat(QStringLiteral("  hi  "));
        if (!QTest::qWaitFor([this] { return screen.chat() && screen.chat()->messages()->rowCount() == 2; })) {
            qWarning() << "no chat" << bool(screen.chat()) << toasts->shown << int(screen.state()->mode())
                       << (screen.chat() ? int(screen.chat()->session()->loadState()) : -1);
            return nullptr;
        }
        return screen.chat();
    }
};

} // namespace

class AssistantModelsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startOpensTheNewSession()
    {
        Fixture f;
        QSignalSpy invalidated(f.screen.state(), &AssistantState::sessionsInvalidated);
        AssistantChatModel* chat = f.openChat();
        QVERIFY(chat);
        const auto posts = f.facade.backend.requests("/assistant/sessions");
        QCOMPARE(posts.size(), size_t(1));
        QVERIFY(posts[0].body == Json({{"message", "hi"}}));
        QCOMPARE(f.screen.state()->mode(), Mode::Chat);
        QCOMPARE(f.screen.state()->activeSessionId(), QStringLiteral("s-1"));
        QCOMPARE(invalidated.size(), 1);
        QCOMPARE(chat->session()->title(), QStringLiteral("Speed"));
        QVERIFY(chat->messages()->index(0).data(AssistantMessagesModel::fromUserRole).toBool());
        QVERIFY(!chat->messages()->index(1).data(AssistantMessagesModel::fromUserRole).toBool());
    }

    void aFailedStartKeepsTheWelcomeAndGivesTheQuestionBack()
    {
        Fixture f;
        f.facade.backend.answer("POST", "/assistant/sessions", {503, Json{{"success", false}}, {}});
        QSignalSpy failed(&f.screen, &AssistantScreenModel::startFailed);
        f.screen.startNewChat(QStringLiteral("why?"));
        f.screen.startNewChat(QStringLiteral("again"));
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed[0][0].toString(), QStringLiteral("why?"));
        QCOMPARE(f.toasts->shown, QStringList{u"error assistant.loadError"_qs});
        QCOMPARE(f.screen.state()->mode(), Mode::Welcome);
        QVERIFY(!f.screen.starting());
        QCOMPARE(countOf(f.facade.backend, "POST", "/assistant/sessions"), size_t(1));
    }

    void aSendIsOnePostAndOneRead()
    {
        Fixture f;
        AssistantChatModel* chat = f.openChat();
        QVERIFY(chat);
        f.facade.backend.answerData("POST", "/assistant/sessions/s-1/messages",
                                    {{"user_message", message("m3", "user", "more")},
                                     {"assistant_message", message("m4", "assistant", "ok")}});
        QSignalSpy sent(chat, &AssistantChatModel::sent);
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
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(reset.size() + changed.size() + inserted.size(), 0);
        f.facade.backend.answerData("GET", "/assistant/sessions/s-1",
                                    session("s-1", "active", Json::array({message("m1", "user", "hi"),
                                                                          message("m2", "assistant", "**Yes** `x`"),
                                                                          message("m3", "user", "ok")})));
        f.screen.state()->invalidateSession(QStringLiteral("s-1"));
        QTRY_COMPARE(inserted.size(), 1);
        QCOMPARE(reset.size(), 0);
        QCOMPARE(rows->rowCount(), 3);
    }

    void copyPutsTheRawAnswerOnTheClipboardForTwoSeconds()
    {
        Fixture f;
        AssistantChatModel* chat = f.openChat();
        QVERIFY(chat);
        chat->copy(QStringLiteral("m2"));
        QTRY_COMPARE(f.clipboard->written, QStringList{u"**Yes** `x`"_qs});
        const QModelIndex answer = chat->messages()->index(1);
        QVERIFY(answer.data(AssistantMessagesModel::copiedRole).toBool());
        f.timers->advance(std::chrono::milliseconds(1999));
        QVERIFY(answer.data(AssistantMessagesModel::copiedRole).toBool());
        f.timers->advance(std::chrono::milliseconds(1));
        QVERIFY(!answer.data(AssistantMessagesModel::copiedRole).toBool());
    }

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
        f.screen.state()->setSearchQuery(QStringLiteral("SPEED"));
        QCOMPARE(history->rowCount(), 1);
        f.screen.state()->setSearchQuery({});
        f.screen.state()->setHistoryFilter(AssistantState::HistoryFilter::Escalated);
        QCOMPARE(history->rowCount(), 1);
        QCOMPARE(countOf(f.facade.backend, "GET", "/assistant/sessions"), size_t(1));
    }

    void historyFailureThenRetry()
    {
        Fixture f;
        f.facade.backend.answer("GET", "/assistant/sessions", {200, Json{{"success", true}, {"data", {{"not", "a list"}}}}, {}});
        f.screen.switchToHistory();
        AssistantHistoryModel* history = f.screen.history();
        QTRY_COMPARE(history->loadState(), AssistantHistoryModel::State::Failed);
        f.facade.backend.answerData("GET", "/assistant/sessions", Json::array());
        history->reload();
        QTRY_COMPARE(history->loadState(), AssistantHistoryModel::State::Ready);
        QCOMPARE(history->rowCount(), 0);
    }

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
        Json answer{{"session", session("s-1", "escalated", Json::array())}, {"ticket_id", nullptr}};
        if (withTicket)
            answer["ticket_id"] = "t-1";
        f.facade.backend.answerData("POST", "/assistant/sessions/s-1/escalate", answer);
        f.facade.backend.answerData("GET", "/assistant/sessions/s-1", session("s-1", "escalated", Json::array()));
        QSignalSpy finished(&f.screen, &AssistantScreenModel::escalationFinished);
        f.screen.escalate(QStringLiteral("s-1"), subject);
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(finished[0][0].toBool());
        QVERIFY(f.facade.backend.requests("/assistant/sessions/s-1/escalate")[0].body == Json({{"subject", "Slow"}}));
        QTRY_COMPARE(f.screen.chat()->session()->status(), QStringLiteral("escalated"));
        QCOMPARE(f.toasts->shown, toasts);
    }

    void escalationRefusals()
    {
        Fixture f;
        f.screen.escalate(QStringLiteral("s-1"), QStringLiteral("   "));
        QCOMPARE(f.toasts->shown, QStringList{u"warning assistant.escalateSubjectRequired"_qs});
        f.facade.backend.answer("POST", "/assistant/sessions/s-1/escalate", {500, Json{{"success", false}}, {}});
        QSignalSpy finished(&f.screen, &AssistantScreenModel::escalationFinished);
        f.screen.escalate(QStringLiteral("s-1"), QStringLiteral("Slow"));
        f.screen.escalate(QStringLiteral("s-1"), QStringLiteral("Slow"));
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(!finished[0][0].toBool());
        QCOMPARE(f.facade.backend.count("/assistant/sessions/s-1/escalate"), size_t(1));
        QCOMPARE(f.toasts->shown.last(), QStringLiteral("error assistant.loadError"));
        QVERIFY(!f.screen.escalating());
    }
};

KORVEL_TEST_CLASS(AssistantModelsTest);
#include "tst_assistant_models.moc"
