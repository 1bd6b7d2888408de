#pragma once

#include "core/utils/json.h"
#include "features/studio/domain/studio_checks.h"

#include <QList>
#include <QMap>
#include <optional>

namespace korvel {

// Named options of one tool, as the user saved them.
struct StudioPreset {
    QString name;
    // An object of the tool's option keys.
    Json data = Json::object();

    // A missing name reads as "Preset", missing data as no options.
    static StudioPreset fromJson(const Json& object);
    Json toJson() const;
    bool operator==(const StudioPreset& other) const { return name == other.name && data == other.data; }
};

// Each tool's presets in the user's order, by tool id.
using StudioPresetMap = QMap<QString, QList<StudioPreset>>;

namespace StudioPresets {
inline const QString kKey = QStringLiteral("studio.presets");

// A stored text through the bounded reader; anything but an object of
// arrays of objects gives no presets.
StudioPresetMap decode(const QString& text);
QString encode(const StudioPresetMap& presets);
// A preset of that name takes its place; a new one goes last.
StudioPresetMap withSaved(StudioPresetMap presets, const QString& tool, const QString& name, const Json& data);
StudioPresetMap withRemoved(StudioPresetMap presets, const QString& tool, const QString& name);
// The options a preset of the tool keeps; none for a tool without presets.
std::optional<Json> snapshot(StudioToolId tool, const StudioOptions& options);
// A preset's data on the tool's options: a key that is missing, of another
// type, or naming no value leaves its option as it is. A convert format is
// taken only when the convert tool offers it for the input.
StudioOptions applied(StudioToolId tool, const Json& data, StudioOptions options, const StudioInput& input);
} // namespace StudioPresets

} // namespace korvel
