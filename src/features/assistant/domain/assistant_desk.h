#pragma once

#include "core/errors/result.h"
#include "core/network/backend_dtos.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace korvel {

// What the assistant views ask of the maker's backend.
class AssistantDesk {
public:
    virtual ~AssistantDesk() = default;
    virtual QCoro::Task<Result<QList<SessionListResponse>>> sessions() = 0;
    virtual QCoro::Task<Result<SessionResponse>> session(QString sessionId) = 0;
    // The new session, opened with the user's first message.
    virtual QCoro::Task<Result<SessionResponse>> start(QString message) = 0;
    virtual QCoro::Task<Result<ChatResponse>> send(QString sessionId, QString message) = 0;
    // The ticket the session became, or none when the answer names none.
    virtual QCoro::Task<Result<EscalationResponse>> escalate(QString sessionId, QString subject) = 0;
};

} // namespace korvel
