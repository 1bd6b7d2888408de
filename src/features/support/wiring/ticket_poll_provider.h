#pragma once

#include "core/providers/provider.h"
#include "core/services/tickets/ticket_poll_service.h"

namespace korvel {

// The support ticket poll over the desktop: replies raise a system
// notification (when the settings allow it) that opens the messages panel.
extern const Provider<TicketPollService> ticketPollServiceProvider;

} // namespace korvel
