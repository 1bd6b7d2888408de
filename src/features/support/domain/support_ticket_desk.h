#pragma once

#include "core/errors/result.h"
#include "core/network/backend_dtos.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace korvel {

// What the ticket views ask of the support backend.
class SupportTicketDesk {
public:
    virtual ~SupportTicketDesk() = default;
    // The new ticket's id, or the backend's failure.
    virtual QCoro::Task<Result<QString>> createTicket(QString subject, QString category, QString message,
                                                      QString diagnosticLog) = 0;
    // The recent lines of today's log, scrubbed; empty when there are none.
    virtual QCoro::Task<QString> recentLog() = 0;
    // Polls the ticket for replies after `latestSupportMessageId` (all when empty);
    // a ticket already watched keeps its place.
    virtual QCoro::Task<> watchTicket(QString ticketId, QString latestSupportMessageId) = 0;
    // The user's tickets in the backend's order.
    virtual QCoro::Task<Result<QList<TicketListResponse>>> tickets() = 0;
    // One ticket with its messages; a `quiet` read reports no transport error.
    virtual QCoro::Task<Result<TicketResponse>> ticket(QString ticketId, bool quiet) = 0;
    // The stored reply.
    virtual QCoro::Task<Result<MessageResponse>> reply(QString ticketId, QString content) = 0;
};

} // namespace korvel
