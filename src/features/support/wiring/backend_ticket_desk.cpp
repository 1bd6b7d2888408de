/*
 * Carries the ticket pages' requests to the backend, the application log and the reply poller. The
 * backend methods copy the shared pointer into the coroutine before waiting, so the service stays
 * alive even if the desk is destroyed during a request. Backend answers come back as Result values
 * for the caller to inspect.
 */
#include "features/support/wiring/backend_ticket_desk.h"

#include "core/logging/app_logger.h"
#include "core/logging/pii_scrubber.h"
#include "core/network/backend_dtos.h"
#include "core/services/backend/backend_service.h"
#include "core/services/tickets/ticket_poll_service.h"

#include <stdexcept>

namespace korvel {

BackendTicketDesk::BackendTicketDesk(std::shared_ptr<BackendService> backend, std::shared_ptr<PreferenceStore> preferences)
    : m_backend(std::move(backend))
    , m_preferences(std::move(preferences))
{
    // Checked once here, because the methods below dereference the backend without a test.
    if (!m_backend)
        throw std::invalid_argument("BackendTicketDesk needs the backend");
    if (!m_preferences)
        throw std::invalid_argument("BackendTicketDesk needs the preferences");
}

QCoro::Task<Result<QString>> BackendTicketDesk::createTicket(QString subject, QString category, QString message,
                                                             QString diagnosticLog)
{
    const std::shared_ptr<BackendService> backend = m_backend;
    // The backend takes category, log, message and subject, another order than this method's own.
    // All four are strings, so the compiler would not notice a swap.
    auto creating = backend->createTicket(std::move(category), std::move(diagnosticLog), std::move(message), std::move(subject));
    const Result<TicketResponse> created = co_await std::move(creating);
    // A failure passes its exception on, and a success is cut down to the new ticket's id.
    if (created.isFailure())
        co_return Result<QString>::failure(created.exceptionOrNull());
    co_return Result<QString>::success(created.dataOrThrow().id);
}

QCoro::Task<QString> BackendTicketDesk::recentLog()
{
    // The reader is given scrubString to run over log text, since this log can be sent along with
    // a ticket.
    auto reading = appLogger().getRecentLogs([](const QString& text) { return scrubString(text); });
    co_return co_await std::move(reading);
}

QCoro::Task<> BackendTicketDesk::watchTicket(QString ticketId, QString latestSupportMessageId)
{
    // Only the preferences and the two ids go to the poller, so the backend plays no part in this
    // call.
    auto watching = TicketPollService::watchThread(m_preferences, std::move(ticketId), std::move(latestSupportMessageId));
    co_await std::move(watching);
}

QCoro::Task<Result<QList<TicketListResponse>>> BackendTicketDesk::tickets()
{
    const std::shared_ptr<BackendService> backend = m_backend;
    co_return co_await backend->listTickets();
}

QCoro::Task<Result<TicketResponse>> BackendTicketDesk::ticket(QString ticketId, bool quiet)
{
    const std::shared_ptr<BackendService> backend = m_backend;
    co_return co_await backend->getTicket(std::move(ticketId), quiet);
}

QCoro::Task<Result<MessageResponse>> BackendTicketDesk::reply(QString ticketId, QString content)
{
    const std::shared_ptr<BackendService> backend = m_backend;
    co_return co_await backend->sendTicketMessage(std::move(ticketId), std::move(content));
}

} // namespace korvel
