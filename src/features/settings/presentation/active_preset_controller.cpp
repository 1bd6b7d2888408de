#include "features/settings/presentation/active_preset_controller.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/storage/preferences/preference_store.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/domain/builtin_presets.h"
#include "core/utils/async/detach.h"
#include "core/utils/bounded_json.h"

#include <QPointer>

namespace korvel {

namespace K = Settings;

namespace {

const QString automatic = QStringLiteral("auto");

// The answer is a named value and the key a copy: GCC 12 resumes a task that
// a condition awaits from a coroutine parameter into a frame it has lost, and
// the key is read after the write, when the caller's text may be gone.
QCoro::Task<> requireWrite(QCoro::Task<bool> write, QString key) {
    const bool stored = co_await std::move(write);
    if (!stored)
        throw AppException::storage(QStringLiteral("The preference store refused ") + key);
}

// The text is made inside the task, so a configuration that cannot be
// written out fails the write like a refusal does.
QCoro::Task<> storeConfig(std::shared_ptr<PreferenceStore> store, FormatPresetExtended config) {
    auto writing = requireWrite(store->setString(K::currentConfig, toQString(config.toJson().dump())),
                                K::currentConfig);
    co_await std::move(writing);
}
} // namespace

FormatPresetExtended findPresetOrDefault(const QList<FormatPresetExtended>& presets, const QString& id) {
    for (const auto& preset : presets)
        if (preset.id == id)
            return preset;
    for (const auto& preset : presets)
        if (preset.id == defaultPresetId)
            return preset;
    return defaultBuiltinPreset();
}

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
    std::optional<QString> storedId;
    bool manual = false;
    std::optional<QString> config;
    try {
        storedId = store->getString(K::activePresetId);
        manual = store->getBool(K::useManualMode).value_or(false);
        config = store->getString(K::currentConfig);
    } catch (const PreferenceTypeException& error) {
        appLogger().warning(QStringLiteral("ActivePresetController: ") + QString::fromUtf8(error.what()));
    }
    FormatPresetExtended preset = findPresetOrDefault(presets, storedId.value_or(defaultPresetId));
    if (!storedId) {
        preset.containerFormat = QStringLiteral("mp4");
        preset.videoCodec = automatic;
        preset.audioCodec = automatic;
        preset.autoUseMkvForHighResolution = false;
        preset.playbackTarget = PlaybackPlatformTarget::windows;
    }
    FormatPresetExtended working = preset;
    if (config && !config->isEmpty()) {
        try {
            const Json json = parseBoundedJson(config->toUtf8());
            if (!json.is_object())
                throw std::invalid_argument("current_config is not a JSON object");
            working = FormatPresetExtended::fromJson(json);
        } catch (const std::exception& error) {
            appLogger().error(
                QStringLiteral(
                    "ActivePresetController: corrupt current_config JSON, falling back to active preset"),
                LogError(error));
        }
    }
    return std::make_unique<ActivePresetController>(ActivePresetState{preset.id, preset, working, manual},
                                                    std::move(held), std::move(store), true);
}

std::unique_ptr<ActivePresetController>
ActivePresetController::transient(const FormatPresetExtended& preset, std::shared_ptr<PreferenceStore> store,
                                  bool useManualMode) {
    return std::make_unique<ActivePresetController>(
        ActivePresetState{preset.id, preset, preset, useManualMode}, std::make_shared<SettingsStore>(),
        std::move(store), false);
}

QCoro::Task<> ActivePresetController::updateConfig(FormatPresetExtended config) {
    QPointer<ActivePresetController> self(this);
    const FormatPresetExtended previous = state().currentConfig;
    ActivePresetState next = state();
    next.currentConfig = config;
    setState(std::move(next));
    if (!m_persist || m_retired)
        co_return;
    auto storing = storeConfig(m_store, config);
    const Caught<void> stored = co_await caught(std::move(storing));
    if (stored.isSuccess())
        co_return;
    // The screen must not show a configuration the store does not hold.
    if (self && self->state().currentConfig.toJson() == config.toJson()) {
        ActivePresetState back = self->state();
        back.currentConfig = previous;
        self->setState(std::move(back));
    }
    stored.dataOrThrow();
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
    auto writing = requireWrite(m_store->setBool(K::useManualMode, manual), K::useManualMode);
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
