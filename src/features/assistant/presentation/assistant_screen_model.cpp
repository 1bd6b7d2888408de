/*
 * Decides which of the chat and history models exist. Changes of visibility, mode or active
 * session all end in follow, which drops a model that no longer fits and makes the one that does,
 * so the other methods only change the state. Starting a chat and escalating are coroutines, each
 * guarded by its own flag against a second run, and each checks after its wait whether this object
 * still lives and what is still on screen.
 */
#include "features/assistant/presentation/assistant_screen_model.h"

#include "core/platform/clock.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/assistant/domain/assistant_desk.h"
#include "features/assistant/domain/assistant_history.h"
#include "features/assistant/domain/assistant_toasts.h"
#include "features/assistant/presentation/assistant_chat_model.h"
#include "features/assistant/presentation/assistant_history_model.h"
#include "features/assistant/presentation/assistant_state.h"

#include <QTimer>

namespace korvel {

namespace {

using Mode = AssistantState::ViewMode;

// Stores the value before emitting, so a slot reads the new one; an unchanged value emits nothing.
template <class T> void setFlag(AssistantScreenModel* model, bool& flag, bool value, T changed)
{
    if (flag == value)
        return;
    flag = value;
    Q_EMIT(model->*changed)();
}

} // namespace

AssistantScreenModel::AssistantScreenModel(AssistantParts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_state(new AssistantState(this))
{
    m_parts.require();
    // Nothing is made yet: m_shown starts false, so the first chat or history waits for setShown.
    connect(m_state, &AssistantState::modeChanged, this, &AssistantScreenModel::follow);
    connect(m_state, &AssistantState::activeSessionIdChanged, this, &AssistantScreenModel::follow);
}

AssistantScreenModel::~AssistantScreenModel() = default;

AssistantChatModel* AssistantScreenModel::chat() const { return m_chat; }

AssistantHistoryModel* AssistantScreenModel::history() const { return m_history; }

void AssistantScreenModel::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
    follow();
}

void AssistantScreenModel::setEscalationOpen(bool open)
{
    setFlag(this, m_escalationOpen, open, &AssistantScreenModel::escalationOpenChanged);
}

QString AssistantScreenModel::greetingKey() const { return korvel::greetingKey(m_parts.now().time().hour()); }

void AssistantScreenModel::follow()
{
    const bool chatShown = m_shown && m_state->mode() == Mode::Chat && !m_state->activeSessionId().isEmpty();
    if (m_shown && m_state->mode() == Mode::Chat && m_state->activeSessionId().isEmpty())
        // A chat without a session shows nothing for a frame and then the welcome.
        QTimer::singleShot(0, this, [this] {
            // Checked again when the timer fires, because a session may have been opened or the
            // mode changed in between; then the move to the welcome is dropped.
            if (m_state->mode() == Mode::Chat && m_state->activeSessionId().isEmpty())
                m_state->setMode(Mode::Welcome);
        });
    // Going from session A to B passes through both blocks: A's chat is dropped, then B's is made,
    // and chatChanged goes out twice, the first time with null.
    if (m_chat && (!chatShown || m_chat->sessionId() != m_state->activeSessionId())) {
        m_chat->deleteLater();
        // Cleared by hand because the QPointer empties only on the actual deletion, and the next
        // block needs it null now.
        m_chat = nullptr;
        Q_EMIT chatChanged();
    }
    if (chatShown && !m_chat) {
        m_chat = new AssistantChatModel(m_parts, m_state, m_state->activeSessionId(), this);
        Q_EMIT chatChanged();
    }
    const bool historyShown = m_shown && m_state->mode() == Mode::History;
    if (m_history && !historyShown) {
        m_history->deleteLater();
        m_history = nullptr;
        Q_EMIT historyChanged();
    } else if (historyShown && !m_history) {
        m_history = new AssistantHistoryModel(m_parts, m_state, this);
        Q_EMIT historyChanged();
    }
}

void AssistantScreenModel::startNewChat(const QString& message)
{
    const QString trimmed = message.trimmed();
    if (trimmed.isEmpty() || m_starting)
        return;
    // Raised before the coroutine starts, since start lowers it again and may end without
    // suspending.
    setFlag(this, m_starting, true, &AssistantScreenModel::startingChanged);
    detach(start(trimmed), this);
}

QCoro::Task<> AssistantScreenModel::start(QString message)
{
    const Lifetime life(this);
    const std::shared_ptr<AssistantDesk> desk = m_parts.desk;
    auto starting = desk->start(message);
    const Result<SessionResponse> result = co_await std::move(starting);
    if (!life)
        co_return;
    // Lowered before the check for being shown, so leaving the assistant during a start does not
    // block the next one.
    setFlag(this, m_starting, false, &AssistantScreenModel::startingChanged);
    // Once hidden, the result is neither opened nor reported.
    if (!m_shown)
        co_return;
    if (result.isFailure()) {
        m_parts.toasts->error(QStringLiteral("assistant.loadError"));
        Q_EMIT startFailed(message);
        co_return;
    }
    // The id goes in before the mode. The other way round, follow would see Chat with the previous
    // id and make a chat for that session, or with no id and queue the welcome.
    m_state->setActiveSessionId(result.dataOrThrow().id);
    m_state->setMode(Mode::Chat);
    m_state->invalidateSessions();
}

void AssistantScreenModel::switchToWelcome()
{
    // If a chat was open, clearing the id queues the deferred move in follow, which then finds the
    // mode already changed and does nothing.
    m_state->setActiveSessionId({});
    m_state->setMode(Mode::Welcome);
}

void AssistantScreenModel::switchToHistory() { m_state->setMode(Mode::History); }

void AssistantScreenModel::continueChat(const QString& sessionId)
{
    // Id first, as in start, so that follow makes the chat once and for the right session.
    m_state->setActiveSessionId(sessionId);
    m_state->setMode(Mode::Chat);
}

void AssistantScreenModel::escalate(const QString& sessionId, const QString& subject)
{
    if (m_escalating)
        return;
    const QString trimmed = subject.trimmed();
    // A blank subject is answered with a warning and leaves the flag down, so the user can try
    // again at once.
    if (trimmed.isEmpty()) {
        m_parts.toasts->warning(QStringLiteral("assistant.escalateSubjectRequired"));
        return;
    }
    setFlag(this, m_escalating, true, &AssistantScreenModel::escalatingChanged);
    detach(escalateSession(sessionId, trimmed), this);
}

QCoro::Task<> AssistantScreenModel::escalateSession(QString sessionId, QString subject)
{
    const Lifetime life(this);
    const std::shared_ptr<AssistantDesk> desk = m_parts.desk;
    auto escalating = desk->escalate(sessionId, subject);
    const Result<EscalationResponse> result = co_await std::move(escalating);
    if (!life)
        co_return;
    // Lowered on both outcomes and ahead of escalationFinished, so a slot of that signal may
    // escalate again.
    setFlag(this, m_escalating, false, &AssistantScreenModel::escalatingChanged);
    if (result.isFailure()) {
        if (m_escalationOpen)
            m_parts.toasts->error(QStringLiteral("assistant.loadError"));
        // Sent even when the dialog is closed; only the toast depends on it.
        Q_EMIT escalationFinished(false);
        co_return;
    }
    // The refresh runs even when the dialog was closed meanwhile.
    m_state->invalidateSession(sessionId);
    m_state->invalidateSessions();
    // The toast needs a ticket id in the answer and the assistant on screen; without either, the
    // escalation still finishes as succeeded.
    if (result.dataOrThrow().ticketId && m_shown)
        m_parts.toasts->success(QStringLiteral("assistant.escalatedSuccess"));
    Q_EMIT escalationFinished(true);
}

} // namespace korvel
