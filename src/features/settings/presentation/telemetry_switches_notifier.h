#pragma once

#include "core/providers/state_notifier.h"

#include <QtQml/qqmlregistration.h>
#include <memory>
#include <qcorotask.h>

namespace korvel {

class TelemetryConsentWrites;
class TelemetryPolicy;

struct TelemetrySwitches {
    Q_GADGET
    QML_VALUE_TYPE(telemetrySwitches)
    QML_UNCREATABLE("Read from TelemetrySwitchesNotifier.state")
    Q_PROPERTY(bool crashReports MEMBER crashReports)
    Q_PROPERTY(bool usage MEMBER usage)
public:
    bool crashReports = true;
    bool usage = true;
    bool operator==(const TelemetrySwitches&) const = default;
};

// The two consents of the settings screen: a change reaches the policy at
// once, then the store; a failed store write reaches the caller.
class TelemetrySwitchesNotifier final : public StateNotifier<TelemetrySwitches> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the container")
    Q_PROPERTY(korvel::TelemetrySwitches state READ state NOTIFY stateChanged)
public:
    TelemetrySwitchesNotifier(std::shared_ptr<TelemetryPolicy> policy, std::shared_ptr<TelemetryConsentWrites> consents,
                              QObject* parent = nullptr);

    QCoro::Task<> setCrashReports(bool enabled);
    QCoro::Task<> setUsage(bool enabled);
    // The same, for a view that does not wait.
    Q_INVOKABLE void changeCrashReports(bool enabled);
    Q_INVOKABLE void changeUsage(bool enabled);

private:
    std::shared_ptr<TelemetryPolicy> m_policy;
    std::shared_ptr<TelemetryConsentWrites> m_consents;
};

} // namespace korvel
