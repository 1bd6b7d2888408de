#include "features/settings/presentation/telemetry_switches_notifier.h"

#include "features/settings/data/telemetry_consent_store.h"
#include "features/settings/domain/telemetry_policy.h"

namespace korvel {

TelemetrySwitchesNotifier::TelemetrySwitchesNotifier(TelemetryPolicy& policy,
                                                     std::shared_ptr<TelemetryConsentStore> consents,
                                                     QObject* parent)
    : StateNotifier<TelemetrySwitches>({policy.crashReportsEnabled(), policy.usageEnabled()}, parent)
    , m_policy(policy)
    , m_consents(std::move(consents)) {}

QCoro::Task<> TelemetrySwitchesNotifier::setCrashReports(bool enabled) {
    setState({enabled, state().usage});
    m_policy.set(enabled, std::nullopt);
    co_await m_consents->setCrashReportsEnabled(enabled);
}

QCoro::Task<> TelemetrySwitchesNotifier::setUsage(bool enabled) {
    setState({state().crashReports, enabled});
    m_policy.set(std::nullopt, enabled);
    co_await m_consents->setUsageEnabled(enabled);
}

} // namespace korvel
