/*
 * Declares the ticket desk that joins the backend with the stored preferences behind the interface
 * the ticket pages use.
 */
#pragma once

#include "features/support/domain/support_ticket_desk.h"

#include <memory>

namespace korvel {

class BackendService;
class PreferenceStore;

// The ticket desk over the maker's backend, the application log and the reply poller's store.
class BackendTicketDesk final : public SupportTicketDesk {
public:
    // Throws std::invalid_argument when either pointer is null, so both members are set for the
    // life of the desk.
    BackendTicketDesk(std::shared_ptr<BackendService> backend, std::shared_ptr<PreferenceStore> preferences);

    // Succeeds with the id of the new ticket, not with the ticket itself.
    QCoro::Task<Result<QString>> createTicket(QString subject, QString category, QString message,
                                              QString diagnosticLog) override;
    QCoro::Task<QString> recentLog() override;
    QCoro::Task<> watchTicket(QString ticketId, QString latestSupportMessageId) override;
    QCoro::Task<Result<QList<TicketListResponse>>> tickets() override;
    QCoro::Task<Result<TicketResponse>> ticket(QString ticketId, bool quiet) override;
    QCoro::Task<Result<MessageResponse>> reply(QString ticketId, QString content) override;

private:
    // Shared so that a running request can hold its own reference.
    std::shared_ptr<BackendService> m_backend;
    std::shared_ptr<PreferenceStore> m_preferences;
};

} // namespace korvel
