#pragma once

#include "core/providers/state_notifier.h"
#include "features/settings/domain/active_preset_state.h"
#include "features/settings/domain/format_preset.h"

#include <memory>
#include <qcorotask.h>

namespace korvel {

class PreferenceStore;

// The active preset, the working configuration edited from it and manual
// mode; the persisting controller keeps them in the preference store.
class ActivePresetController final : public StateNotifier<ActivePresetState> {
    Q_OBJECT
public:
    // Reads the stored id, configuration and mode; writes nothing.
    static std::unique_ptr<ActivePresetController> restore(std::shared_ptr<PreferenceStore> store,
                                                           const QList<FormatPresetExtended>& presets);
    // Edits stay in memory.
    static std::unique_ptr<ActivePresetController> transient(const FormatPresetExtended& preset,
                                                             std::shared_ptr<PreferenceStore> store,
                                                             bool useManualMode = false);

    ActivePresetController(ActivePresetState initial, std::shared_ptr<PreferenceStore> store, bool persist,
                           QObject* parent = nullptr);

    QCoro::Task<> updateConfig(FormatPresetExtended config);
    QCoro::Task<> setContainerFormat(QString container);
    QCoro::Task<> setPlaybackTarget(PlaybackPlatformTarget target);
    QCoro::Task<> setMediaType(bool audioOnly);
    QCoro::Task<> setManualMode(bool manual);
    void clearMediaTypeSnapshots();
    void onPresetListChanged(const QList<FormatPresetExtended>& presets);

    bool persists() const { return m_persist; }

private:
    std::shared_ptr<PreferenceStore> m_store;
    bool m_persist;
    std::optional<FormatPresetExtended> m_videoSnapshot;
    std::optional<FormatPresetExtended> m_audioSnapshot;
};

// The first preset with the id, else the list's default, else the built-in default.
FormatPresetExtended findPresetOrDefault(const QList<FormatPresetExtended>& presets, const QString& id);

} // namespace korvel
