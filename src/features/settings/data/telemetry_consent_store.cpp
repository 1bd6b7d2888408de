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

// The steps work on the store alone, which each holds to its end, so a step
// never reaches back into a consent store that went away meanwhile.
bool olderSwitchOf(const PreferenceStore& store) {
    return store.getBool(olderKey).value_or(true);
}
bool crashConsentOf(const PreferenceStore& store) {
    return store.getBool(crashKey).value_or(olderSwitchOf(store));
}
bool usageConsentOf(const PreferenceStore& store) {
    return store.getBool(usageKey).value_or(olderSwitchOf(store));
}

// The older single switch and its mirror both hold "both consents on", so
// that an older version reading them sends nothing the user refused.
QCoro::Task<> writeOlderSwitchTo(std::shared_ptr<PreferenceStore> store) {
    const bool both = crashConsentOf(*store) && usageConsentOf(*store);
    auto older = setRequired(store, olderKey, both);
    co_await std::move(older);
    auto mirror = setRequired(store, olderMirrorKey, both);
    co_await std::move(mirror);
}

QCoro::Task<> migrateConsentKeysIn(std::shared_ptr<PreferenceStore> store) {
    const bool hadCrash = store->containsKey(crashKey);
    const bool hadUsage = store->containsKey(usageKey);
    const bool older = olderSwitchOf(*store);
    if (!hadCrash) {
        auto writing = setRequired(store, crashKey, older);
        co_await std::move(writing);
    }
    if (!hadUsage) {
        auto writing = setRequired(store, usageKey, older);
        co_await std::move(writing);
    }
    if (hadCrash && hadUsage && store->getBool(olderKey) == false &&
        store->getBool(olderMirrorKey).value_or(true) != false) {
        auto crash = setRequired(store, crashKey, false);
        co_await std::move(crash);
        auto usage = setRequired(store, usageKey, false);
        co_await std::move(usage);
    }
    if (store->containsKey(olderKey)) {
        auto writing = writeOlderSwitchTo(store);
        co_await std::move(writing);
    }
}

QCoro::Task<> clearLegacyPingStateIn(std::shared_ptr<PreferenceStore> store) {
    const QStringList keys{pingInstallKey, pingDayKey};
    for (const QString& key : keys) {
        if (!store->containsKey(key))
            continue;
        auto removing = removeRequired(store, key);
        co_await std::move(removing);
    }
}

QCoro::Task<std::shared_ptr<TelemetryPolicy>> loadPolicyFrom(std::shared_ptr<PreferenceStore> store) {
    try {
        auto clearing = clearLegacyPingStateIn(store);
        co_await std::move(clearing);
        auto migrating = migrateConsentKeysIn(store);
        co_await std::move(migrating);
    } catch (...) {
        appLogger().warning(QStringLiteral("Telemetry consent migration failed: ") + errorText(std::current_exception()));
    }
    co_return std::make_shared<TelemetryPolicy>(crashConsentOf(*store), usageConsentOf(*store));
}

QCoro::Task<> setConsentIn(std::shared_ptr<PreferenceStore> store, QString key, bool enabled) {
    auto migrating = migrateConsentKeysIn(store);
    co_await std::move(migrating);
    auto writing = setRequired(store, key, enabled);
    co_await std::move(writing);
    auto older = writeOlderSwitchTo(store);
    co_await std::move(older);
}
} // namespace

TelemetryConsentStore::TelemetryConsentStore(std::shared_ptr<PreferenceStore> store)
    : m_store(std::move(store)) {}

bool TelemetryConsentStore::crashReportsEnabled() const {
    return crashConsentOf(*m_store);
}
bool TelemetryConsentStore::usageEnabled() const {
    return usageConsentOf(*m_store);
}
QCoro::Task<> TelemetryConsentStore::migrateConsentKeys() {
    return migrateConsentKeysIn(m_store);
}
QCoro::Task<> TelemetryConsentStore::clearLegacyPingState() {
    return clearLegacyPingStateIn(m_store);
}
QCoro::Task<std::shared_ptr<TelemetryPolicy>> TelemetryConsentStore::loadPolicy() {
    return loadPolicyFrom(m_store);
}
QCoro::Task<> TelemetryConsentStore::setCrashReportsEnabled(bool enabled) {
    return setConsentIn(m_store, crashKey, enabled);
}
QCoro::Task<> TelemetryConsentStore::setUsageEnabled(bool enabled) {
    return setConsentIn(m_store, usageKey, enabled);
}

} // namespace korvel
