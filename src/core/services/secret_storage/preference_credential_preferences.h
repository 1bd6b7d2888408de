#pragma once

#include "core/services/secret_storage/credential_preferences.h"

#include <memory>

namespace korvel {

class PreferenceStore;

// The credential store's few flags, kept in the application's preference store.
// A write changes the store's view at once; a refused save is logged.
class PreferenceCredentialPreferences final : public CredentialPreferences {
public:
    explicit PreferenceCredentialPreferences(std::shared_ptr<PreferenceStore> store);

    std::optional<QString> getString(const QString& key) const override;
    std::optional<bool> getBool(const QString& key) const override;
    bool containsKey(const QString& key) const override;
    QStringList keys() const override;
    bool setBool(const QString& key, bool value) override;
    bool remove(const QString& key) override;

private:
    std::shared_ptr<PreferenceStore> m_store;
};

} // namespace korvel
