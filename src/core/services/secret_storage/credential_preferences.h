#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

// The part of the preference store that the credential store uses: plain
// values left by earlier versions and its migration flag.
class CredentialPreferences {
public:
    virtual ~CredentialPreferences() = default;
    virtual std::optional<QString> getString(const QString& key) const = 0;
    virtual std::optional<bool> getBool(const QString& key) const = 0;
    virtual bool containsKey(const QString& key) const = 0;
    virtual QStringList keys() const = 0;
    // False when the store could not persist the change.
    virtual bool setBool(const QString& key, bool value) = 0;
    virtual bool remove(const QString& key) = 0;
};

} // namespace korvel
