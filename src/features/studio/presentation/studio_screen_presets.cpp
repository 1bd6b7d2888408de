// The preset bar: the current tool's saved options, applied, removed and saved.
#include "features/studio/domain/studio_text.h"
#include "features/studio/presentation/studio_presets_notifier.h"
#include "features/studio/presentation/studio_screen_controller.h"

namespace korvel {

bool StudioScreenController::presetBarShown() const {
    // The bar needs an input whose probing is over and a tool that yields a snapshot; savePreset
    // relies on the same snapshot test.
    return hasInput() && !m_probing && StudioPresets::snapshot(m_tool, m_options).has_value();
}

// The names keep the store's order because applyPreset and removePreset take a position in that
// same list. Sorting or filtering here would make them act on the wrong preset.
QStringList StudioScreenController::presetNames() const {
    QStringList names;
    for (const StudioPreset& preset : m_services.presets->presetsOf(toolId()))
        names.append(preset.name);
    return names;
}

void StudioScreenController::applyPreset(int index) {
    const QList<StudioPreset> presets = m_services.presets->presetsOf(toolId());
    if (index < 0 || index >= presets.size())
        return;
    // The current options and input are passed in with the saved data, and the result replaces the
    // options as a whole.
    m_options = StudioPresets::applied(m_tool, presets[index].data, m_options, m_input);
    // A preview scan belongs to the level it was taken at.
    if (m_tool == StudioToolId::desilence)
        m_silenceRanges.reset();
    update();
}

void StudioScreenController::removePreset(int index) {
    const QList<StudioPreset> presets = m_services.presets->presetsOf(toolId());
    // The store removes by name, so the position is turned into a name first.
    if (index >= 0 && index < presets.size())
        m_services.presets->remove(toolId(), presets[index].name);
}

void StudioScreenController::savePreset(const QString& name) {
    // The name is stored trimmed, so " Clip " is saved as "Clip". A blank name, or a tool without
    // a snapshot, saves nothing and shows no toast.
    const QString trimmed = name.trimmed();
    const std::optional<Json> snapshot = StudioPresets::snapshot(m_tool, m_options);
    if (trimmed.isEmpty() || !snapshot)
        return;
    m_services.presets->save(toolId(), trimmed, *snapshot);
    Q_EMIT toast(QStringLiteral("info"), StudioText::tr(QStringLiteral("studio.preset.saved"), {{QStringLiteral("name"), trimmed}}));
}

} // namespace korvel
