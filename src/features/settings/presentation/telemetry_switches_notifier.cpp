#include "features/settings/presentation/telemetry_switches_notifier.h"

#include "core/services/backend/telemetry_policy.h"
#include "core/utils/async/detach.h"
#include "features/settings/domain/telemetry_consent_writes.h"

namespace korvel {

TelemetrySwitchesNotifier::TelemetrySwitchesNotifier(std::shared_ptr<TelemetryPolicy> policy,
                                                     std::shared_ptr<TelemetryConsentWrites> consents,
                                                     QObject* parent)
    : StateNotifier<TelemetrySwitches>({policy->crashReportsEnabled(), policy->usageEnabled()}, parent)
    , m_policy(std::move(policy))
    , m_consents(std::move(consents)) {}

QCoro::Task<> TelemetrySwitchesNotifier::setCrashReports(bool enabled) {
    setState({enabled, state().usage});
    m_policy->set(enabled, std::nullopt);
    const std::shared_ptr<TelemetryConsentWrites> consents = m_consents;
    co_await consents->setCrashReportsEnabled(enabled);
}

QCoro::Task<> TelemetrySwitchesNotifier::setUsage(bool enabled) {
    setState({state().crashReports, enabled});
    m_policy->set(std::nullopt, enabled);
    const std::shared_ptr<TelemetryConsentWrites> consents = m_consents;
    co_await consents->setUsageEnabled(enabled);
}

void TelemetrySwitchesNotifier::changeCrashReports(bool enabled)
{
    detach(setCrashReports(enabled), this);
}

void TelemetrySwitchesNotifier::changeUsage(bool enabled)
{
    detach(setUsage(enabled), this);
}

} // namespace korvel
