#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QString>

namespace korvel {

// What the new-ticket dialog asks of the support backend.
class SupportTicketDesk {
public:
    virtual ~SupportTicketDesk() = default;
    // The new ticket's id, or the backend's failure.
    virtual QCoro::Task<Result<QString>> createTicket(QString subject, QString category, QString message,
                                                      QString diagnosticLog) = 0;
    // The recent lines of today's log, scrubbed; empty when there are none.
    virtual QCoro::Task<QString> recentLog() = 0;
    // Polls the ticket for replies from now on.
    virtual QCoro::Task<> watchTicket(QString ticketId) = 0;
};

} // namespace korvel
