#pragma once

#include "core/providers/provider.h"
#include "core/providers/state_notifier.h"
#include "features/studio/domain/studio_presets.h"

#include <memory>

namespace korvel {

class PreferenceStore;

// The studio's presets for as long as the application runs, read once from
// "studio.presets" and written whole after each change.
class StudioPresetsNotifier final : public StateNotifier<StudioPresetMap> {
    Q_OBJECT
public:
    explicit StudioPresetsNotifier(std::shared_ptr<PreferenceStore> preferences, QObject* parent = nullptr);

    QList<StudioPreset> presetsOf(const QString& tool) const { return state().value(tool); }
    void save(const QString& tool, const QString& name, const Json& data);
    void remove(const QString& tool, const QString& name);

private:
    // Not awaited: each write carries the whole map as it stood, in order.
    void persist();

    std::shared_ptr<PreferenceStore> m_preferences;
};

extern const Provider<StudioPresetsNotifier> studioPresetsProvider;

} // namespace korvel
