/*
 * Adapts the preference store to the playback preferences interface and to the load and store
 * callbacks of the hardware encoder's switch. Reads go straight to the store, while writes are
 * detached and not waited for. The playback adapter shares ownership of the store; the switch
 * callbacks hold it weakly and have no effect once it is gone.
 */
#include "features/media_output/data/media_output_preferences.h"

#include "core/media/playback_preferences.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"

#include <QCoreApplication>

namespace korvel {

namespace {

class StorePlaybackPreferences final : public PlaybackPreferences {
public:
    explicit StorePlaybackPreferences(std::shared_ptr<PreferenceStore> store)
        : m_store(std::move(store)) {}
    std::optional<bool> getBool(const QString& key) const override { return m_store->getBool(key); }
    std::optional<QString> getString(const QString& key) const override { return m_store->getString(key); }
    // True means that the write was handed over, not that it was saved, since its outcome is not
    // known yet.
    bool setBool(const QString& key, bool value) override {
        detach(m_store->setBool(key, value), QCoreApplication::instance());
        return true;
    }
    bool setString(const QString& key, const QString& value) override {
        detach(m_store->setString(key, value), QCoreApplication::instance());
        return true;
    }

private:
    std::shared_ptr<PreferenceStore> m_store;
};

} // namespace

std::shared_ptr<PlaybackPreferences> playbackPreferencesIn(std::shared_ptr<PreferenceStore> store) {
    return std::make_shared<StorePlaybackPreferences>(std::move(store));
}

H264HardwareEncoder::Environment h264SwitchIn(const std::shared_ptr<PreferenceStore>& store) {
    std::weak_ptr<PreferenceStore> preferences = store;
    H264HardwareEncoder::Environment environment;
    environment.loadSwitch = [preferences]() -> QCoro::Task<std::optional<bool>> {
        // Locked on each call so that the switch does not prolong the store's life. A store that
        // is gone reads as no saved value.
        const auto store = preferences.lock();
        co_return store ? store->getBool(H264HardwareEncoder::kSwitchKey) : std::nullopt;
    };
    // The write is queued with the store, which finishes it before it
    // goes; a failed write leaves the old value for the next start.
    environment.storeSwitch = [preferences](bool on) {
        if (const auto store = preferences.lock())
            detach(store->setBool(H264HardwareEncoder::kSwitchKey, on), QCoreApplication::instance());
    };
    return environment;
}

} // namespace korvel
