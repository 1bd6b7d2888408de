#include "core/services/providers/application_service_providers.h"

#include "core/network/backend_providers.h"
#include "core/platform/monotonic_clock.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/services/work_admission/process_work_admission_gate.h"

#include <QObject>
#include <QThread>

namespace korvel {
namespace {

bool mandatoryUpdatePending(const std::optional<UpdateCheckResponse>& update) {
    return update && !update->currentVersion.trimmed().isEmpty() && update->updateAvailable &&
           update->isMandatory;
}

} // namespace

const Provider<MonotonicClock>
    monotonicClockProvider(QStringLiteral("monotonicClockProvider"), [](ProviderRef& ref) {
        return std::shared_ptr<MonotonicClock>(
            std::make_shared<ForwardOnlyClock>(ref.watchShared(clockProvider)));
    });

const Provider<ProcessWorkAdmissionGate> processWorkAdmissionGateProvider(
    QStringLiteral("processWorkAdmissionGateProvider"), [](ProviderRef& ref) {
        auto gate = std::make_shared<ProcessWorkAdmissionGate>();
        gate->setOutputCapacity(QThread::idealThreadCount());
        // Read, not watched: the gate must outlive every answer of the update check.
        const auto update = ref.readShared(appUpdateProvider);
        gate->setUpdateRequired(mandatoryUpdatePending(update->state()));
        QObject::connect(update.get(), &StateNotifierBase::stateChanged, gate.get(),
                         [gate = gate.get(), cell = update.get()] {
                             gate->setUpdateRequired(mandatoryUpdatePending(cell->state()));
                         });
        ref.onDispose([gate] { gate->dispose(); });
        return gate;
    });

const Provider<CircuitBreakerService>
    circuitBreakerProvider(QStringLiteral("circuitBreakerProvider"), [](ProviderRef& ref) {
        return std::make_shared<CircuitBreakerService>(ref.watchShared(monotonicClockProvider));
    });

} // namespace korvel
