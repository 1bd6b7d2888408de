#pragma once

#include "core/network/backend_client.h"
#include "core/network/network_test_doubles.h"
#include "core/services/backend/backend_service.h"
#include "core/services/backend/telemetry_consent.h"
#include "core/services/diagnostics/crash_submission.h"
#include "support/manual_clock.h"

#include <QCoroTask>
#include <QString>
#include <functional>

namespace korvel::test {

// A report of the application's own code at the given second of 2024.
CrashSubmission sampleSubmission(const QString& localId, int second = 0);

// A sender that answers the given result without sending anything, and
// counts the reports it was given.
using FakeSend = std::function<Result<CrashResponse>(const CrashSubmission&)>;
std::function<QCoro::Task<Result<CrashResponse>>(CrashSubmission)> fakeSender(FakeSend answer);

// The facade over a backend address on 127.0.0.1 where nothing listens.
struct UnreachableFacade {
    UnreachableFacade();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<RecordingReporter> reporter = std::make_shared<RecordingReporter>();
    FixedNetworkMonitor monitor;
    std::shared_ptr<BackendClient> client;
    std::shared_ptr<BackendService> service;
};

} // namespace korvel::test
