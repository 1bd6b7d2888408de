#include "features/assistant/presentation/assistant_session_loader.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "features/assistant/domain/assistant_desk.h"
#include "features/assistant/presentation/assistant_state.h"

namespace korvel {

AssistantSessionLoader::AssistantSessionLoader(std::shared_ptr<AssistantDesk> desk, AssistantState* state,
                                               QString sessionId, QObject* parent)
    : QObject(parent)
    , m_desk(std::move(desk))
    , m_sessionId(std::move(sessionId))
{
    connect(state, &AssistantState::sessionInvalidated, this, [this](const QString& id) {
        if (id == m_sessionId)
            reload();
    });
    reload();
}

QList<AssistantMessagePreview> AssistantSessionLoader::previews() const
{
    QList<AssistantMessagePreview> previews;
    for (const ChatMessageResponse& message : m_session.messages.value_or(QList<ChatMessageResponse>()))
        previews.append({message.role == QLatin1String("user"), message.content});
    return previews;
}

void AssistantSessionLoader::reload()
{
    // Asked again while a read runs: one more read after it, so the newest answer shows.
    if (m_loading) {
        m_again = true;
        return;
    }
    m_loading = true;
    detach(load(), this);
}

QCoro::Task<> AssistantSessionLoader::load()
{
    const Lifetime life(this);
    do {
        m_again = false;
        const std::shared_ptr<AssistantDesk> desk = m_desk;
        auto reading = desk->session(m_sessionId);
        Result<SessionResponse> read = co_await std::move(reading);
        if (!life)
            co_return;
        if (read.isSuccess()) {
            m_session = read.dataOrThrow();
            m_state = State::Ready;
        } else {
            m_state = State::Failed;
        }
        Q_EMIT changed();
    } while (m_again);
    m_loading = false;
}

} // namespace korvel
