#include "features/settings/data/telemetry_consent_store.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/services/backend/telemetry_policy.h"
#include "core/storage/preferences/preference_store.h"

namespace korvel {

namespace {
const QString crashKey = QStringLiteral("telemetry_crash_reports_enabled");
const QString usageKey = QStringLiteral("telemetry_usage_enabled");
const QString olderKey = QStringLiteral("telemetry_enabled");
const QString olderMirrorKey = QStringLiteral("telemetry_enabled_mirrored");
const QString pingInstallKey = QStringLiteral("telemetry_install_id");
const QString pingDayKey = QStringLiteral("telemetry_last_ping_day");

[[noreturn]] void refused() {
    throw AppException::storage(QStringLiteral("The preference store refused the consent"));
}

// Each awaited task is held by name, never passed into another coroutine:
// GCC 12 loses such a task's frame while it is suspended.
QCoro::Task<> setRequired(std::shared_ptr<PreferenceStore> store, QString key, bool value) {
    auto writing = store->setBool(key, value);
    if (!co_await std::move(writing))
        refused();
}

QCoro::Task<> removeRequired(std::shared_ptr<PreferenceStore> store, QString key) {
    auto removing = store->remove(key);
    if (!co_await std::move(removing))
        refused();
}
} // namespace

TelemetryConsentStore::TelemetryConsentStore(std::shared_ptr<PreferenceStore> store)
    : m_store(std::move(store)) {}

bool TelemetryConsentStore::olderSwitch() const {
    return m_store->getBool(olderKey).value_or(true);
}
bool TelemetryConsentStore::crashReportsEnabled() const {
    return m_store->getBool(crashKey).value_or(olderSwitch());
}
bool TelemetryConsentStore::usageEnabled() const {
    return m_store->getBool(usageKey).value_or(olderSwitch());
}

// The older single switch and its mirror both hold "both consents on", so
// that an older version reading them sends nothing the user refused.
QCoro::Task<> TelemetryConsentStore::writeOlderSwitch() {
    const bool both = crashReportsEnabled() && usageEnabled();
    auto older = setRequired(m_store, olderKey, both);
    co_await std::move(older);
    auto mirror = setRequired(m_store, olderMirrorKey, both);
    co_await std::move(mirror);
}

QCoro::Task<> TelemetryConsentStore::migrateConsentKeys() {
    const bool hadCrash = m_store->containsKey(crashKey);
    const bool hadUsage = m_store->containsKey(usageKey);
    const bool older = olderSwitch();
    if (!hadCrash) {
        auto writing = setRequired(m_store, crashKey, older);
        co_await std::move(writing);
    }
    if (!hadUsage) {
        auto writing = setRequired(m_store, usageKey, older);
        co_await std::move(writing);
    }
    if (hadCrash && hadUsage && m_store->getBool(olderKey) == false &&
        m_store->getBool(olderMirrorKey).value_or(true) != false) {
        auto crash = setRequired(m_store, crashKey, false);
        co_await std::move(crash);
        auto usage = setRequired(m_store, usageKey, false);
        co_await std::move(usage);
    }
    if (m_store->containsKey(olderKey)) {
        auto writing = writeOlderSwitch();
        co_await std::move(writing);
    }
}

QCoro::Task<> TelemetryConsentStore::clearLegacyPingState() {
    const QStringList keys{pingInstallKey, pingDayKey};
    for (const QString& key : keys) {
        if (!m_store->containsKey(key))
            continue;
        auto removing = removeRequired(m_store, key);
        co_await std::move(removing);
    }
}

QCoro::Task<std::shared_ptr<TelemetryPolicy>> TelemetryConsentStore::loadPolicy() {
    try {
        auto clearing = clearLegacyPingState();
        co_await std::move(clearing);
        auto migrating = migrateConsentKeys();
        co_await std::move(migrating);
    } catch (...) {
        appLogger().warning(QStringLiteral("Telemetry consent migration failed: ") + errorText(std::current_exception()));
    }
    co_return std::make_shared<TelemetryPolicy>(crashReportsEnabled(), usageEnabled());
}

QCoro::Task<> TelemetryConsentStore::setConsent(const QString& key, bool enabled) {
    auto migrating = migrateConsentKeys();
    co_await std::move(migrating);
    auto writing = setRequired(m_store, key, enabled);
    co_await std::move(writing);
    auto older = writeOlderSwitch();
    co_await std::move(older);
}

QCoro::Task<> TelemetryConsentStore::setCrashReportsEnabled(bool enabled) {
    return setConsent(crashKey, enabled);
}
QCoro::Task<> TelemetryConsentStore::setUsageEnabled(bool enabled) {
    return setConsent(usageKey, enabled);
}

} // namespace korvel
