/*
 * Asks the backend service for an update only while something else keeps it alive; a service that
 * is gone gives a failed Result, not an exception.
 */
#include "app/backend_update_check.h"

#include "core/services/backend/backend_service.h"

#include <stdexcept>

namespace korvel {

BackendUpdateCheck::BackendUpdateCheck(std::weak_ptr<BackendService> backend)
    : m_backend(std::move(backend))
{
}

QCoro::Task<Result<UpdateCheckResponse>> BackendUpdateCheck::checkUpdate(QString installedVersion)
{
    // The strong pointer in the coroutine's frame holds the service until the answer is in.
    const auto service = m_backend.lock();
    if (!service)
        co_return Result<UpdateCheckResponse>::failure(std::runtime_error("the backend is gone"));
    auto asking = service->checkUpdate(installedVersion);
    co_return co_await std::move(asking);
}

} // namespace korvel
