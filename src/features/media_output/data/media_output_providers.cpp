/*
 * Builds the long-lived objects that media output jobs draw on, each in a factory that takes its
 * parts from other providers. The environment provider bundles most of them into one struct;
 * device playback has a provider of its own and is not put into that struct here. Preferences are
 * read synchronously, while writes are started as detached tasks on the application object, so no
 * caller waits for the disk.
 */
#include "features/media_output/data/media_output_providers.h"

#include "core/media/device_playback.h"
#include "core/media/playback_preferences.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_providers.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/async/detach.h"
#include "features/media_output/data/engine_step_stats.h"
#include "features/media_output/data/h264_hardware_encoder.h"
#include "features/media_output/domain/media_output_progress.h"
#include "features/media_output/data/media_output_service.h"
#include "features/media_output/data/media_probe_cache.h"

#include <QCoreApplication>

namespace korvel {

namespace {

// The preference store as the device probe reads it. A write lands in the
// store at once and reaches the disk through the store's own queue; a failed
// save leaves the old value for the next start.
class StorePlaybackPreferences final : public PlaybackPreferences {
public:
    explicit StorePlaybackPreferences(std::shared_ptr<PreferenceStore> store)
        : m_store(std::move(store)) {}
    std::optional<bool> getBool(const QString& key) const override { return m_store->getBool(key); }
    std::optional<QString> getString(const QString& key) const override { return m_store->getString(key); }
    // True means that the write was handed to the store, not that it was saved: the task is
    // detached and its outcome does not come back here. The same holds for setString.
    bool setBool(const QString& key, bool value) override {
        detach(m_store->setBool(key, value), QCoreApplication::instance());
        return true;
    }
    bool setString(const QString& key, const QString& value) override {
        detach(m_store->setString(key, value), QCoreApplication::instance());
        return true;
    }

private:
    // Held strongly, so the store lives at least as long as the device probe that reads through
    // this adapter.
    std::shared_ptr<PreferenceStore> m_store;
};

} // namespace

const Provider<MediaOutputProgress>
    mediaOutputProgressProvider(QStringLiteral("mediaOutputProgressProvider"), [](ProviderRef& ref) {
        return std::make_shared<MediaOutputProgress>(ref.watchShared(clockProvider));
    });

// Both hooks hold the store weakly, so the encoder does not prolong its life. Once the store is
// gone, loading yields no value and storing does nothing.
const Provider<H264HardwareEncoder>
    h264HardwareEncoderProvider(QStringLiteral("h264HardwareEncoderProvider"), [](ProviderRef& ref) {
        // The encoder keeps its kill switch in the preferences across runs.
        std::weak_ptr<PreferenceStore> preferences = ref.watchShared(sharedPreferencesProvider);
        H264HardwareEncoder::Environment environment;
        // The body reads its capture without suspending first, so it does not depend on the
        // closure surviving a pause. An await added before the lock would change that.
        environment.loadSwitch = [preferences]() -> QCoro::Task<std::optional<bool>> {
            const auto store = preferences.lock();
            co_return store ? store->getBool(H264HardwareEncoder::kSwitchKey) : std::nullopt;
        };
        // The write is queued with the store, which finishes it before it
        // goes; a failed write leaves the old value for the next start.
        environment.storeSwitch = [preferences](bool on) {
            // The strong reference lasts only for this statement, long enough to start the write.
            if (const auto store = preferences.lock())
                detach(store->setBool(H264HardwareEncoder::kSwitchKey, on), QCoreApplication::instance());
        };
        return std::make_shared<H264HardwareEncoder>(std::move(environment));
    });

const Provider<EngineStepStats> engineStepStatsProvider(QStringLiteral("engineStepStatsProvider"),
                                                        [](ProviderRef&) {
                                                            return std::make_shared<EngineStepStats>();
                                                        });

const Provider<MediaOutputEnvironment>
    mediaOutputEnvironmentProvider(QStringLiteral("mediaOutputEnvironmentProvider"), [](ProviderRef& ref) {
        MediaOutputEnvironment environment;
        environment.clock = ref.watchShared(clockProvider);
        environment.timers = ref.watchShared(timerSourceProvider);
        environment.progress = ref.watchShared(mediaOutputProgressProvider);
        environment.h264Encoder = ref.watchShared(h264HardwareEncoderProvider);
        environment.stepStats = ref.watchShared(engineStepStatsProvider);
        // The cache has no provider of its own. Copies of the environment share this one instance,
        // which is how a probe made by one job can answer for another.
        environment.probes = std::make_shared<MediaProbeCache>();
        return environment;
    });

// The adapter puts the shared preference store behind the interface that the device probe expects,
// so its measurements go to the same store as the encoder's switch.
const Provider<DevicePlayback> devicePlaybackProvider(QStringLiteral("devicePlaybackProvider"), [](ProviderRef& ref) {
    DevicePlayback::Environment environment;
    environment.preferences = std::make_shared<StorePlaybackPreferences>(ref.watchShared(sharedPreferencesProvider));
    return std::make_shared<DevicePlayback>(std::move(environment));
});

} // namespace korvel
