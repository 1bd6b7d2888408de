/*
 * Builds the assistant's screen for tests, on top of a fake backend with prepared answers and a
 * clock and timers driven by hand. Fixture wires these together and keeps shared pointers to the
 * recorders, so a test acts on `screen` and then looks at the toasts, the clipboard text or the
 * requests the backend saw.
 */
#pragma once

#include "backend_fixture.h"
#include "core/services/clipboard/clipboard_service.h"
#include "core/utils/format/formatters.h"
#include "features/assistant/domain/assistant_toasts.h"
#include "features/assistant/presentation/assistant_chat_model.h"
#include "features/assistant/presentation/assistant_messages_model.h"
#include "features/assistant/presentation/assistant_screen_model.h"
#include "features/assistant/presentation/assistant_session_loader.h"
#include "features/assistant/presentation/assistant_state.h"
#include "features/assistant/wiring/backend_assistant_desk.h"
#include "support/manual_clock.h"

#include <QTest>

namespace korvel::test {

using namespace Qt::Literals::StringLiterals;

// The assistant's screen over a local backend, with toasts and the clipboard recorded.
class RecordingToasts final : public AssistantToasts {
public:
    // Entries hold the kind and the untranslated key, in the order shown, such as "error
    // some.key".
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
        // QCoro tasks start running when called, so the text is recorded even if the caller does
        // not await the result. The answer is true, so a failed copy cannot be tested with this
        // class.
        written << text;
        co_return true;
    }
};

inline Json message(const std::string& id, const std::string& role, const std::string& content)
{
    return {{"id", id}, {"role", role}, {"content", content}, {"created_at", "2023-11-14T22:13:20Z"}};
}

// `messages` has to be a JSON array; it is taken by value and moved into the result.
inline Json session(const std::string& id, const std::string& status, Json messages)
{
    return {{"id", id}, {"device_id", "d-1"}, {"title", "Speed"}, {"status", status}, {"created_at", "2023-11-14T22:00:00Z"},
            {"messages", std::move(messages)}};
}

inline size_t countOf(const FakeBackend& backend, const std::string& method, const std::string& path)
{
    size_t count = 0;
    // The backend selects by path only, so the method is compared here; each match adds 1.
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
    // Must stay the last member: its initialiser calls parts(), which uses those above, and
    // members are built in the order of declaration. For the same reason `clock` comes before
    // `timers`.
    AssistantScreenModel screen{parts()};

    Fixture()
    {
        // Answers are in place before the screen is shown, so that no request comes too early.
        // Creating the session returns it without messages, and fetching it returns two.
        facade.backend.answerData("POST", "/assistant/sessions", session("s-1", "active", Json::array()));
        facade.backend.answerData("GET", "/assistant/sessions/s-1",
                                  session("s-1", "active", Json::array({message("m1", "user", "hi"),
                                                                        message("m2", "assistant", "**Yes** `x`")})));
        screen.setShown(true);
    }
    AssistantParts parts()
    {
        // Texts come out as their keys, and counted ones as "key:3", so that tests do not depend
        // on a translation. The C locale does the same for numbers and dates.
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
        // Two rows mean that the fetched session has arrived, since the created one is empty. If
        // it does not come in time, the state is logged, with -1 for no chat, and the caller gets
        // a null pointer to check for.
        if (!QTest::qWaitFor([this] { return screen.chat() && screen.chat()->messages()->rowCount() == 2; })) {
            qWarning() << "no chat" << bool(screen.chat()) << toasts->shown << int(screen.state()->mode())
                       << (screen.chat() ? int(screen.chat()->session()->loadState()) : -1);
            return nullptr;
        }
        return screen.chat();
    }
};

} // namespace korvel::test
