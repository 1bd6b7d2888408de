#pragma once

#include "features/assistant/domain/assistant_desk.h"

#include <memory>

namespace korvel {

class BackendService;

// The assistant's desk over the maker's backend.
class BackendAssistantDesk final : public AssistantDesk {
public:
    explicit BackendAssistantDesk(std::shared_ptr<BackendService> backend);

    QCoro::Task<Result<QList<SessionListResponse>>> sessions() override;
    QCoro::Task<Result<SessionResponse>> session(QString sessionId) override;
    QCoro::Task<Result<SessionResponse>> start(QString message) override;
    QCoro::Task<Result<ChatResponse>> send(QString sessionId, QString message) override;
    QCoro::Task<Result<EscalationResponse>> escalate(QString sessionId, QString subject) override;

private:
    std::shared_ptr<BackendService> m_backend;
};

} // namespace korvel
