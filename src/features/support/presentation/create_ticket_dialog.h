#pragma once

#include "features/support/presentation/create_ticket_model.h"

#include <QCoroTask>

namespace korvel {

// Opens the new-ticket dialog over the window of `context` and completes when it
// closes, true when the backend made the ticket.
namespace CreateTicketDialog {
QCoro::Task<bool> show(QObject* context, std::shared_ptr<SupportTicketDesk> desk, std::shared_ptr<SupportScreenActions> notices,
                   CreateTicketModel::Draft draft);
}

} // namespace korvel
