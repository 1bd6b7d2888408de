#include "features/assistant/wiring/backend_assistant_desk.h"

#include "core/services/backend/backend_service.h"

#include <stdexcept>

namespace korvel {

BackendAssistantDesk::BackendAssistantDesk(std::shared_ptr<BackendService> backend)
    : m_backend(std::move(backend))
{
    if (!m_backend)
        throw std::invalid_argument("the assistant's desk needs the backend service");
}

QCoro::Task<Result<QList<SessionListResponse>>> BackendAssistantDesk::sessions() { return m_backend->listAiSessions(); }

QCoro::Task<Result<SessionResponse>> BackendAssistantDesk::session(QString sessionId)
{
    return m_backend->getAiSession(std::move(sessionId));
}

QCoro::Task<Result<SessionResponse>> BackendAssistantDesk::start(QString message)
{
    return m_backend->createAiSession(std::move(message));
}

QCoro::Task<Result<ChatResponse>> BackendAssistantDesk::send(QString sessionId, QString message)
{
    return m_backend->sendAiMessage(std::move(sessionId), std::move(message));
}

QCoro::Task<Result<EscalationResponse>> BackendAssistantDesk::escalate(QString sessionId, QString subject)
{
    return m_backend->escalateSession(std::move(sessionId), std::move(subject));
}

} // namespace korvel
