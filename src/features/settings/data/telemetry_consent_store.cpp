#include "features/settings/data/telemetry_consent_store.h"

#include "core/errors/app_exception.h"
#include "core/storage/preferences/preference_store.h"

namespace korvel {

namespace {
const QString crashKey = QStringLiteral("telemetry_crash_reports_enabled");
const QString usageKey = QStringLiteral("telemetry_usage_enabled");
const QString olderKey = QStringLiteral("telemetry_enabled");
const QString olderMirrorKey = QStringLiteral("telemetry_enabled_mirrored");

QCoro::Task<> require(QCoro::Task<bool> write) {
    if (!co_await std::move(write))
        throw AppException::storage(QStringLiteral("The preference store refused the consent"));
}
} // namespace

TelemetryConsentStore::TelemetryConsentStore(std::shared_ptr<PreferenceStore> store)
    : m_store(std::move(store)) {}

bool TelemetryConsentStore::crashReportsEnabled() const {
    return m_store->getBool(crashKey).value_or(true);
}
bool TelemetryConsentStore::usageEnabled() const {
    return m_store->getBool(usageKey).value_or(true);
}

QCoro::Task<> TelemetryConsentStore::migrateConsentKeys() {
    const bool hadCrash = m_store->containsKey(crashKey);
    const bool hadUsage = m_store->containsKey(usageKey);
    const bool older = m_store->getBool(olderKey).value_or(true);
    if (!hadCrash)
        co_await require(m_store->setBool(crashKey, older));
    if (!hadUsage)
        co_await require(m_store->setBool(usageKey, older));
    if (hadCrash && hadUsage && m_store->getBool(olderKey) == false &&
        m_store->getBool(olderMirrorKey).value_or(true) != false) {
        co_await require(m_store->setBool(crashKey, false));
        co_await require(m_store->setBool(usageKey, false));
    }
    if (m_store->containsKey(olderKey)) {
        co_await require(m_store->setBool(olderKey, crashReportsEnabled()));
        co_await require(m_store->setBool(olderMirrorKey, usageEnabled()));
    }
}

QCoro::Task<> TelemetryConsentStore::setConsent(const QString& key, bool enabled) {
    co_await migrateConsentKeys();
    co_await require(m_store->setBool(key, enabled));
    co_await require(m_store->setBool(olderKey, crashReportsEnabled()));
    co_await require(m_store->setBool(olderMirrorKey, usageEnabled()));
}

QCoro::Task<> TelemetryConsentStore::setCrashReportsEnabled(bool enabled) {
    return setConsent(crashKey, enabled);
}
QCoro::Task<> TelemetryConsentStore::setUsageEnabled(bool enabled) {
    return setConsent(usageKey, enabled);
}

} // namespace korvel
