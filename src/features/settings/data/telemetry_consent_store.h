#pragma once

#include "features/settings/domain/telemetry_consent_writes.h"

#include <memory>
#include <qcorotask.h>

namespace korvel {

class PreferenceStore;
class TelemetryPolicy;

// Stores the two consents, moving the older single consent key over first.
class TelemetryConsentStore final : public TelemetryConsentWrites {
public:
    explicit TelemetryConsentStore(std::shared_ptr<PreferenceStore> store);

    // Errors of the store reach the caller.
    QCoro::Task<> setCrashReportsEnabled(bool enabled) override;
    QCoro::Task<> setUsageEnabled(bool enabled) override;
    QCoro::Task<> migrateConsentKeys();
    // Removes what an old usage ping left behind.
    QCoro::Task<> clearLegacyPingState();
    // A key not stored yet answers the older single switch, else true.
    bool crashReportsEnabled() const;
    bool usageEnabled() const;

    // The policy of this run from the stored switches, after the clean-up
    // and the migration. A store that refuses them is logged; the switches
    // are then read as they stand.
    QCoro::Task<std::shared_ptr<TelemetryPolicy>> loadPolicy();

private:
    std::shared_ptr<PreferenceStore> m_store;
};

} // namespace korvel
