#include "features/settings/presentation/active_preset_controller.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/storage/preferences/preference_store.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/domain/builtin_presets.h"
#include "core/utils/async/detach.h"

#include <QPointer>

namespace korvel {

namespace K = Settings;

namespace {
const QString automatic = QStringLiteral("auto");
} // namespace

ActivePresetController::ActivePresetController(ActivePresetState initial, std::shared_ptr<SettingsStore> held,
                                               std::shared_ptr<PreferenceStore> store, bool persist,
                                               QObject* parent)
    : StateNotifierBase(parent)
    , m_held(std::move(held))
    , m_store(std::move(store))
    , m_persist(persist) {
    m_held->setActivePreset(std::move(initial));
    connect(m_held.get(), &SettingsStore::activePresetChanged, this, &StateNotifierBase::stateChanged);
}

std::unique_ptr<ActivePresetController>
ActivePresetController::restore(std::shared_ptr<SettingsStore> held, std::shared_ptr<PreferenceStore> store,
                                const QList<FormatPresetExtended>& presets) {
    return std::make_unique<ActivePresetController>(storedActivePreset(*store, presets), std::move(held),
                                                    std::move(store), true);
}

std::unique_ptr<ActivePresetController>
ActivePresetController::transient(const FormatPresetExtended& preset, std::shared_ptr<PreferenceStore> store,
                                  bool useManualMode) {
    return std::make_unique<ActivePresetController>(
        ActivePresetState{preset.id, preset, preset, useManualMode}, std::make_shared<SettingsStore>(),
        std::move(store), false);
}

QCoro::Task<> ActivePresetController::updateConfig(FormatPresetExtended config) {
    if (!m_persist || m_retired) {
        ActivePresetState next = state();
        next.currentConfig = std::move(config);
        setState(std::move(next));
        co_return;
    }
    auto writing = writeCurrentConfig(m_held, m_store, std::move(config));
    co_await std::move(writing);
}

QCoro::Task<> ActivePresetController::setContainerFormat(QString container) {
    FormatPresetExtended config = state().currentConfig;
    config.containerFormat = container;
    config.videoCodec = automatic;
    config.audioCodec = automatic;
    config.autoUseMkvForHighResolution = false;
    config.playbackTarget = std::nullopt;
    auto updating = updateConfig(std::move(config));
    co_await std::move(updating);
}

QCoro::Task<> ActivePresetController::setPlaybackTarget(PlaybackPlatformTarget target) {
    FormatPresetExtended config = state().currentConfig;
    config.containerFormat = config.audioOnly ? QStringLiteral("m4a") : QStringLiteral("mp4");
    config.videoCodec = automatic;
    config.audioCodec = automatic;
    config.autoUseMkvForHighResolution = false;
    config.playbackTarget = target;
    auto updating = updateConfig(std::move(config));
    co_await std::move(updating);
}

QCoro::Task<> ActivePresetController::setMediaType(bool audioOnly) {
    FormatPresetExtended config = state().currentConfig;
    if (audioOnly == config.audioOnly)
        co_return;
    (config.audioOnly ? m_audioSnapshot : m_videoSnapshot) = config;
    const std::optional<FormatPresetExtended> snapshot = audioOnly ? m_audioSnapshot : m_videoSnapshot;
    config.audioOnly = audioOnly;
    if (audioOnly) {
        if (snapshot) {
            config.containerFormat = snapshot->containerFormat;
            config.playbackTarget = snapshot->playbackTarget;
            config.audioBitrate = snapshot->audioBitrate;
            config.audioQualityIntent = snapshot->audioQualityIntent;
            config.audioCodec = snapshot->audioCodec;
        } else {
            if (!isAudioContainer(config.containerFormat))
                config.containerFormat = QStringLiteral("mp3");
            config.playbackTarget = std::nullopt;
            config.audioQualityIntent = AudioQualityIntent::explicitBitrate;
            config.audioBitrate = 128;
            config.audioCodec = automatic;
        }
        config.videoCodec = automatic;
        config.fpsPreference = automatic;
        config.subtitlesEnabled = false;
    } else if (snapshot) {
        config.containerFormat = snapshot->containerFormat;
        config.playbackTarget = snapshot->playbackTarget;
        config.maxResolution = snapshot->maxResolution;
        config.videoCodec = snapshot->videoCodec;
        config.audioCodec = snapshot->audioCodec;
        config.fpsPreference = snapshot->fpsPreference;
        config.subtitlesEnabled = snapshot->subtitlesEnabled;
        config.autoUseMkvForHighResolution = snapshot->autoUseMkvForHighResolution;
    } else {
        if (isAudioContainer(config.containerFormat))
            config.containerFormat = QStringLiteral("mp4");
        const FormatPresetExtended& active = state().activePreset;
        config.playbackTarget =
            active.audioOnly ? std::optional(PlaybackPlatformTarget::windows) : active.playbackTarget;
        config.videoCodec = automatic;
        config.audioCodec = automatic;
    }
    config.applyAudioInvariant();
    auto updating = updateConfig(std::move(config));
    co_await std::move(updating);
}

QCoro::Task<> ActivePresetController::setManualMode(bool manual) {
    if (manual == state().useManualMode)
        co_return;
    QPointer<ActivePresetController> self(this);
    ActivePresetState next = state();
    next.useManualMode = manual;
    setState(std::move(next));
    if (!m_persist || m_retired)
        co_return;
    auto writing = requirePreferenceWrite(m_store->setBool(K::useManualMode, manual), K::useManualMode);
    const Caught<void> written = co_await caught(std::move(writing));
    if (written.isSuccess())
        co_return;
    if (self && self->state().useManualMode == manual) {
        ActivePresetState back = self->state();
        back.useManualMode = !manual;
        self->setState(std::move(back));
    }
    written.dataOrThrow();
}

void ActivePresetController::clearMediaTypeSnapshots() {
    m_videoSnapshot.reset();
    m_audioSnapshot.reset();
}

void ActivePresetController::onPresetListChanged(const QList<FormatPresetExtended>& presets) {
    for (const auto& preset : presets)
        if (preset.id == state().activePresetId)
            return;
    appLogger().info(QStringLiteral("ActivePresetController: active preset \"") + state().activePresetId +
                     QString::fromUtf8("\" was deleted — falling back to \"") + defaultPresetId +
                     QStringLiteral("\""));
    const FormatPresetExtended fallback = findPresetOrDefault(presets, defaultPresetId);
    clearMediaTypeSnapshots();
    setState(ActivePresetState{fallback.id, fallback, fallback, state().useManualMode});
    if (m_persist) {
        // Started without waiting: the list change is not held up by the store.
        detach(m_store->setString(K::activePresetId, fallback.id), this);
        detach(m_store->remove(K::currentConfig), this);
    }
}

} // namespace korvel
