/*
 * Edits the working download configuration, which lives in the settings store and is read back
 * through state(). The container, playback and media type setters copy the current configuration,
 * change the copy and hand it to updateConfig, which sets the state in memory or leaves the write
 * to the preset keys. The store's signal is forwarded as stateChanged, so a change by another
 * writer reaches this controller's listeners too. Switching between video and audio keeps an
 * in-memory snapshot of each side for the way back.
 */
#include "features/settings/presentation/active_preset_controller.h"

#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "features/settings/domain/builtin_presets.h"
#include "core/utils/async/detach.h"

#include <QPointer>
#include <stdexcept>

namespace korvel {

namespace {
const QString automatic = QStringLiteral("auto");
} // namespace

ActivePresetController::ActivePresetController(ActivePresetState initial, std::shared_ptr<SettingsStore> held,
                                               std::shared_ptr<ActivePresetKeys> keys, bool persist,
                                               QObject* parent)
    : StateNotifierBase(parent)
    , m_held(std::move(held))
    , m_keys(std::move(keys))
    , m_persist(persist) {
    // Checked before the store is touched, because the later writes use m_keys without testing it.
    if (m_persist && !m_keys)
        throw std::invalid_argument("A persisting ActivePresetController needs the active preset's keys");
    // Set before the signal is connected, so the starting value does not raise stateChanged here.
    m_held->setActivePreset(std::move(initial));
    connect(m_held.get(), &SettingsStore::activePresetChanged, this, &StateNotifierBase::stateChanged);
}

std::unique_ptr<ActivePresetController>
ActivePresetController::restore(std::shared_ptr<SettingsStore> held, std::shared_ptr<ActivePresetKeys> keys,
                                const QList<FormatPresetExtended>& presets) {
    // The keys are read here, ahead of the constructor's null check, so the caller must pass them.
    ActivePresetState initial = keys->stored(presets);
    return std::make_unique<ActivePresetController>(std::move(initial), std::move(held), std::move(keys), true);
}

std::unique_ptr<ActivePresetController>
ActivePresetController::transient(const FormatPresetExtended& preset, bool useManualMode) {
    return std::make_unique<ActivePresetController>(
        ActivePresetState{preset.id, preset, preset, useManualMode}, std::make_shared<SettingsStore>(), nullptr,
        false);
}

QCoro::Task<> ActivePresetController::updateConfig(FormatPresetExtended config) {
    // Without persistence the edit changes memory alone. On a retired controller setState ignores
    // it, so the edit is dropped.
    if (!m_persist || m_retired) {
        ActivePresetState next = state();
        next.currentConfig = std::move(config);
        setState(std::move(next));
        co_return;
    }
    // The keys receive the store along with the configuration, and no state is set here. A failed
    // write reaches the awaiting caller, and no member is used after the wait.
    auto writing = m_keys->writeCurrentConfig(m_held, std::move(config));
    co_await std::move(writing);
}

QCoro::Task<> ActivePresetController::setContainerFormat(QString container) {
    FormatPresetExtended config = state().currentConfig;
    config.containerFormat = container;
    // The codecs, the MKV choice and the playback target were picked for the former container, so
    // they are reset with it.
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
    // Leaving early on an unchanged type keeps the snapshots as they are. Otherwise the side being
    // left is saved while config.audioOnly still names it; flipping the flag first would file it
    // under the wrong side.
    if (audioOnly == config.audioOnly)
        co_return;
    (config.audioOnly ? m_audioSnapshot : m_videoSnapshot) = config;
    // The side being entered, if it was visited before. A first switch from a non-audio container
    // gives mp3 at 128; switching back then restores the video container, codecs and resolution
    // from the snapshot.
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
        // Reset even when an audio snapshot was restored; the video values wait in the video
        // snapshot.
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
        // Reached when there is no video snapshot, as when the controller started on audio. The
        // resolution stays as the configuration has it.
        if (isAudioContainer(config.containerFormat))
            config.containerFormat = QStringLiteral("mp4");
        // An audio-only active preset has no video target to offer, so windows stands in for it.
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

// Shows the new mode at once and writes it afterwards; a failed write is undone and then thrown to
// the caller.
QCoro::Task<> ActivePresetController::setManualMode(bool manual) {
    if (manual == state().useManualMode)
        co_return;
    // The controller may be destroyed while the write is awaited, so it is reached through this
    // pointer afterwards.
    QPointer<ActivePresetController> self(this);
    ActivePresetState next = state();
    next.useManualMode = manual;
    setState(std::move(next));
    if (!m_persist || m_retired)
        co_return;
    auto writing = m_keys->writeManualMode(manual);
    const Caught<void> written = co_await caught(std::move(writing));
    if (written.isSuccess())
        co_return;
    // Undone only while this call's value still stands: if setting true fails after a later call
    // has set false, false stays.
    if (self && self->state().useManualMode == manual) {
        ActivePresetState back = self->state();
        back.useManualMode = !manual;
        self->setState(std::move(back));
    }
    // Rethrows from a local, which works even when the controller is gone.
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
    // The snapshots were taken from edits of the deleted preset and must not return under the
    // fallback.
    clearMediaTypeSnapshots();
    setState(ActivePresetState{fallback.id, fallback, fallback, state().useManualMode});
    if (m_persist) {
        // Started without waiting: the list change is not held up by the store.
        detach(m_keys->writeActivePresetId(fallback.id), this);
        // Otherwise the deleted preset's edited configuration would stay in the keys beside the
        // fallback's id.
        detach(m_keys->forgetCurrentConfig(), this);
    }
}

} // namespace korvel
