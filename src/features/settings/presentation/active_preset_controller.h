#pragma once

#include "core/providers/state_notifier.h"
#include "features/settings/domain/active_preset_keys.h"
#include "features/settings/domain/active_preset_state.h"
#include "features/settings/domain/format_preset.h"
#include "features/settings/domain/settings_store.h"

#include <memory>
#include <qcorotask.h>

namespace korvel {

// Changes the active preset, the working configuration edited from it and
// manual mode, which the settings store holds; the persisting controller
// keeps them in the active preset's keys.
class ActivePresetController final : public StateNotifierBase {
    Q_OBJECT
public:
    // Reads the stored id, configuration and mode into `held`; writes
    // nothing to the keys.
    static std::unique_ptr<ActivePresetController> restore(std::shared_ptr<SettingsStore> held,
                                                           std::shared_ptr<ActivePresetKeys> keys,
                                                           const QList<FormatPresetExtended>& presets);
    // Edits stay in memory, in a settings store of its own.
    static std::unique_ptr<ActivePresetController> transient(const FormatPresetExtended& preset,
                                                             bool useManualMode = false);

    // Puts `initial` into `held` as the active preset; `keys` may be none
    // for a controller that does not persist.
    ActivePresetController(ActivePresetState initial, std::shared_ptr<SettingsStore> held,
                           std::shared_ptr<ActivePresetKeys> keys, bool persist, QObject* parent = nullptr);

    const ActivePresetState& state() const { return m_held->activePreset(); }

    QCoro::Task<> updateConfig(FormatPresetExtended config);
    QCoro::Task<> setContainerFormat(QString container);
    QCoro::Task<> setPlaybackTarget(PlaybackPlatformTarget target);
    QCoro::Task<> setMediaType(bool audioOnly);
    QCoro::Task<> setManualMode(bool manual);
    void clearMediaTypeSnapshots();
    void onPresetListChanged(const QList<FormatPresetExtended>& presets);

    bool persists() const { return m_persist; }
    // A controller rebuilt in its place holds the store now: this one shows
    // what it holds and changes nothing more, there or in the keys.
    void retire() { m_retired = true; }

private:
    void setState(ActivePresetState next) {
        if (!m_retired)
            m_held->setActivePreset(std::move(next));
    }

    std::shared_ptr<SettingsStore> m_held;
    std::shared_ptr<ActivePresetKeys> m_keys;
    bool m_persist;
    bool m_retired = false;
    std::optional<FormatPresetExtended> m_videoSnapshot;
    std::optional<FormatPresetExtended> m_audioSnapshot;
};

} // namespace korvel
