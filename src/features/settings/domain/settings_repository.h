#pragma once

#include "features/settings/domain/setting_codec.h"
#include "features/settings/domain/settings_catalog.h"

#include <qcorotask.h>

namespace korvel {

// What the settings notifier needs of storage: a load that answers none when
// nothing is stored, a reset, and the read and the save of any setting, the
// save answering whether the store accepted the write.
class SettingsRepository {
public:
    virtual ~SettingsRepository() = default;

    virtual QCoro::Task<std::optional<SettingsState>> loadSettings() = 0;
    // The same record from what the store holds in memory now, without
    // reading the durable copy again.
    virtual std::optional<SettingsState> storedSettings() const = 0;
    virtual QCoro::Task<bool> clearSettings() = 0;

    // The setting as its key holds it, or its absent value. The few settings
    // whose reading takes more than their own key (older keys, proxy
    // passwords, a fixed answer) get that reading from loadSettings only.
    template <class T> T read(const Setting<T>& setting) const {
        return decodeSetting(setting, stored(setting.key, setting.storage));
    }
    // Writes the value in its stored form, clamped where the setting clamps.
    template <class T> QCoro::Task<bool> save(const Setting<T>& setting, std::type_identity_t<T> value) {
        return write(setting.key, encodeSetting(setting, value));
    }

protected:
    // What the key holds when it holds a value of that kind; none otherwise.
    virtual OptionalPreference stored(const QString& key, SettingStorage storage) const = 0;
    // Writes the stored form of a setting; none removes the key.
    virtual QCoro::Task<bool> write(QString key, OptionalPreference value) = 0;
};

} // namespace korvel
