#pragma once

#include <exception>

namespace korvel {

// What a failed crash report post means for the report.
enum class CrashDeliveryFailure {
    // The server took the report but its answer could not be read.
    acceptedUnreadable,
    // The server refused the report for good (4xx other than 401, 408, 429).
    refused,
    // Nothing can be sent now (no connection, 401, 408, 429, consent off):
    // the report waits untouched.
    unavailable,
    // The server failed (5xx): one attempt used, nothing more sent now.
    serverFailure,
    // Anything else went wrong with this one report: one attempt used.
    reportFailure,
};

CrashDeliveryFailure classifyCrashDeliveryFailure(const std::exception_ptr& error);

} // namespace korvel
