/*
 * Sorts the exception of a failed crash report post into the outcome that decides whether the
 * report is kept, retried or dropped, by rethrowing it and catching by type.
 */
#include "core/services/diagnostics/crash_delivery_failure.h"

#include "core/errors/app_exception.h"
#include "core/services/backend/backend_service.h"
#include "core/utils/json_fields.h"

namespace korvel {

// The error must not be null, as std::rethrow_exception needs a real exception.
CrashDeliveryFailure classifyCrashDeliveryFailure(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        if (e.kind() != AppException::Kind::network)
            return CrashDeliveryFailure::reportFailure;
        const auto status = e.statusCode();
        // These three codes are tested before the 4xx range, which would otherwise claim them: 429
        // gives unavailable, 404 refused and 503 serverFailure.
        if (!status || *status == 401 || *status == 408 || *status == 429)
            return CrashDeliveryFailure::unavailable;
        if (*status >= 500)
            return CrashDeliveryFailure::serverFailure;
        if (*status >= 400)
            return CrashDeliveryFailure::refused;
        return CrashDeliveryFailure::reportFailure;
    } catch (const PlainException& e) {
        if (e.message() == QLatin1String(kDiagnosticTelemetryDisabled))
            return CrashDeliveryFailure::unavailable;
        return CrashDeliveryFailure::reportFailure;
    } catch (const JsonFieldTypeError&) {
        return CrashDeliveryFailure::acceptedUnreadable;
    } catch (...) {
        return CrashDeliveryFailure::reportFailure;
    }
}

} // namespace korvel
