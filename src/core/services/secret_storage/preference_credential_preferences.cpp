/*
 * Adapts the asynchronous preference store to the synchronous interface that the credential store
 * uses. Reads of values turn a throwing store into no value, while the key queries let its
 * exceptions through. Writes start a task without waiting for it, and a refusal goes to the log.
 */
#include "core/services/secret_storage/preference_credential_preferences.h"

#include "core/logging/app_logger.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"

namespace korvel {

namespace {

// Both parameters are taken by value because the task can outlive the caller's `key` reference.
QCoro::Task<> reportRefusal(QCoro::Task<bool> write, QString key)
{
    const bool stored = co_await std::move(write);
    if (!stored)
        appLogger().warning(QStringLiteral("[Credentials] the preference store refused ") + key);
}

} // namespace

PreferenceCredentialPreferences::PreferenceCredentialPreferences(std::shared_ptr<PreferenceStore> store)
    : m_store(std::move(store))
{
}

std::optional<QString> PreferenceCredentialPreferences::getString(const QString& key) const
{
    try {
        return m_store->getString(key);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<bool> PreferenceCredentialPreferences::getBool(const QString& key) const
{
    try {
        return m_store->getBool(key);
    } catch (...) {
        return std::nullopt;
    }
}

bool PreferenceCredentialPreferences::containsKey(const QString& key) const { return m_store->containsKey(key); }

QStringList PreferenceCredentialPreferences::keys() const { return m_store->getKeys(); }

bool PreferenceCredentialPreferences::setBool(const QString& key, bool value)
{
    detach(reportRefusal(m_store->setBool(key, value), key), nullptr);
    // True means that the write was started; a refusal is known later and shows up in the log
    // alone.
    return true;
}

bool PreferenceCredentialPreferences::remove(const QString& key)
{
    detach(reportRefusal(m_store->remove(key), key), nullptr);
    return true;
}

} // namespace korvel
