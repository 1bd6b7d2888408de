#pragma once

#include "core/storage/preferences/preference_value.h"

#include <QHash>
#include <memory>
#include <qcorotask.h>

namespace korvel {

class PreferenceStore;

// Writes through the preference store and, when the store refuses or fails
// a write, puts the store's view of that key back to the last accepted
// value, unless a newer write of the key has replaced it meanwhile.
class RefusalSafePreferences final {
public:
    explicit RefusalSafePreferences(std::shared_ptr<PreferenceStore> store);

    std::optional<QString> getString(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;
    OptionalPreference get(const QString& key) const;
    bool containsKey(const QString& key) const;
    QStringList getKeys() const;
    QCoro::Task<> reload();

    // True when stored; false when refused. An error of the store is passed
    // on after the key was put back. None removes the key.
    QCoro::Task<bool> write(QString key, OptionalPreference value);
    QCoro::Task<bool> remove(QString key);

    // Writes still unfinished for the key.
    int pendingWrites(const QString& key) const;

    PreferenceStore& store() const { return *m_store; }

private:
    struct InFlight {
        int pending = 0;
        OptionalPreference stored;
    };

    using InFlightTable = QHash<QString, InFlight>;

    // A write holds both until it has put back what was refused, even when
    // this wrapper goes away meanwhile.
    std::shared_ptr<PreferenceStore> m_store;
    std::shared_ptr<InFlightTable> m_inFlight = std::make_shared<InFlightTable>();
};

} // namespace korvel
