/*
 * Runs one open chat. Sending passes the text to the desk and, on success, only invalidates the
 * session in the shared state; new bubbles arrive solely through the session loader's changed
 * signal, which feeds the messages model. The sending flag guards against overlapping sends and
 * also drives the thinking dots. Timers and awaited calls may finish after this object is gone, so
 * their continuations check a QPointer or a Lifetime before touching members.
 */
#include "features/assistant/presentation/assistant_chat_model.h"

#include "core/services/clipboard/clipboard_service.h"
#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/assistant/domain/assistant_desk.h"
#include "features/assistant/domain/assistant_history.h"
#include "features/assistant/domain/assistant_toasts.h"
#include "features/assistant/presentation/assistant_messages_model.h"
#include "features/assistant/presentation/assistant_session_loader.h"
#include "features/assistant/presentation/assistant_state.h"

#include <chrono>

namespace korvel {

namespace {

constexpr auto copiedFor = std::chrono::seconds(2);
constexpr auto dotsApart = std::chrono::milliseconds(200);
constexpr int dotCount = 3;

} // namespace

AssistantChatModel::AssistantChatModel(AssistantParts parts, AssistantState* state, QString sessionId,
                                       QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_state(state)
    , m_sessionId(std::move(sessionId))
{
    // Throws before the loader and messages model are made; the methods below dereference the
    // parts without checking them again.
    m_parts.require();
    m_messages = new AssistantMessagesModel(m_parts.formatters, this);
    m_session = new AssistantSessionLoader(m_parts.desk, m_state, m_sessionId, this);
    connect(m_session, &AssistantSessionLoader::changed, this, [this] {
        // In any state but Ready the bubbles already shown stay, while sessionChanged still goes
        // out.
        if (m_session->loadState() == AssistantSessionLoader::State::Ready)
            m_messages->apply(m_session->session().messages.value_or(QList<ChatMessageResponse>()));
        Q_EMIT sessionChanged();
    });
}

AssistantChatModel::~AssistantChatModel() = default;

QString AssistantChatModel::createdText() const
{
    return sessionDateLine(m_session->session().createdAt, m_parts.now(),
                           [this](const QString& key, qint64 count) { return m_parts.countedText(key, count); });
}

void AssistantChatModel::send(const QString& text)
{
    const QString trimmed = text.trimmed();
    // A second Enter before the first send ends makes no second message.
    if (trimmed.isEmpty() || m_sending)
        return;
    // Set before the coroutine starts: a send that ends without suspending would otherwise clear
    // the flag first and leave it stuck at true.
    setSending(true);
    detach(sendMessage(trimmed), this);
}

QCoro::Task<> AssistantChatModel::sendMessage(QString text)
{
    const Lifetime life(this);
    // This copy keeps the desk alive during the wait, even if the model and its parts are
    // destroyed.
    const std::shared_ptr<AssistantDesk> desk = m_parts.desk;
    auto sending = desk->send(m_sessionId, text);
    const Result<ChatResponse> result = co_await std::move(sending);
    if (!life)
        co_return;
    if (result.isSuccess()) {
        m_state->invalidateSession(m_sessionId);
        Q_EMIT sent();
    } else {
        m_parts.toasts->error(QStringLiteral("assistant.loadError"));
        Q_EMIT sendFailed(text);
    }
    // Cleared after the signals above, so a slot that calls send directly from sent or sendFailed
    // is still ignored.
    setSending(false);
}

void AssistantChatModel::setSending(bool sending)
{
    if (m_sending == sending)
        return;
    m_sending = sending;
    // The dots go with the send: a later dot's start finds it over and does nothing.
    m_dotTimers.clear();
    setDotsStarted(sending ? 1 : 0);
    if (sending) {
        const QPointer<AssistantChatModel> self(this);
        // The first dot starts at once; the loop sets 2 dots after 200 ms and 3 after 400 ms.
        for (int dot = 1; dot < dotCount; ++dot)
            m_dotTimers.push_back(m_parts.timers->singleShot(dotsApart * dot, [self, dot] {
                if (self && self->m_sending)
                    self->setDotsStarted(dot + 1);
            }));
    }
    Q_EMIT sendingChanged();
}

void AssistantChatModel::setDotsStarted(int started)
{
    if (m_dotsStarted == started)
        return;
    m_dotsStarted = started;
    Q_EMIT dotsStartedChanged();
}

void AssistantChatModel::copy(const QString& messageId)
{
    const QString content = m_messages->contentOf(messageId);
    // Covers both an unknown id and a message without text; neither gets marked as copied.
    if (content.isEmpty())
        return;
    // The clipboard logs its own refusal; the bubble reads copied all the same.
    detach([](std::shared_ptr<ClipboardService> clipboard, QString text) -> QCoro::Task<> {
        // Clipboard and text are parameters because the coroutine keeps those in its frame;
        // captures would die with the temporary lambda at the first suspension.
        co_await clipboard->setText(std::move(text));
    }(m_parts.clipboard, content), this);
    m_messages->setCopied(messageId, true);
    const QPointer<AssistantChatModel> self(this);
    // A copy again restarts the 2 s: the earlier timer goes with its handle.
    m_copiedTimers.insert(messageId, m_parts.timers->singleShot(copiedFor, [self, messageId] {
        if (self)
            self->m_messages->setCopied(messageId, false);
    }));
}

} // namespace korvel
