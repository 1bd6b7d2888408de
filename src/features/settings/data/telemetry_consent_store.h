#pragma once

#include <memory>
#include <qcorotask.h>

namespace korvel {

class PreferenceStore;

// Stores the two consents, moving the older single consent key over first.
class TelemetryConsentStore final {
public:
    explicit TelemetryConsentStore(std::shared_ptr<PreferenceStore> store);

    // Errors of the store reach the caller.
    QCoro::Task<> setCrashReportsEnabled(bool enabled);
    QCoro::Task<> setUsageEnabled(bool enabled);
    QCoro::Task<> migrateConsentKeys();
    bool crashReportsEnabled() const;
    bool usageEnabled() const;

private:
    QCoro::Task<> setConsent(const QString& key, bool enabled);

    std::shared_ptr<PreferenceStore> m_store;
};

} // namespace korvel
