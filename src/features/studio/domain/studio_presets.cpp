/*
 * Turns the user's saved presets into JSON text and back, and moves a tool's options into and out
 * of a preset's data. Text goes through decode to a map, withSaved and withRemoved return an
 * edited copy of that map, and encode makes text of it again. snapshot and applied are two halves
 * of one format: each key written by the first has to be read by the second under the same
 * spelling, or that option is silently left out when the preset is used. Functions here hold no
 * state and change only their own copies.
 */
#include "features/studio/domain/studio_presets.h"

#include "core/utils/json_fields.h"

namespace korvel {

namespace {

std::string key(const char* name) { return std::string(name); }

// The option is written only when the key holds text and fromName knows it. With {"level":
// "unheard-of"} the option keeps the value the caller had, so present options act as the defaults.
template <typename E, typename FromName>
void readEnum(const Json& data, const char* name, E& option, FromName fromName) {
    if (const std::optional<QString> text = JsonLenient::optionalText(data, name))
        if (const std::optional<E> value = fromName(*text))
            option = *value;
}

void readNumber(const Json& data, const char* name, double& option) {
    if (const std::optional<double> value = JsonLenient::optionalNumber(data, name))
        option = *value;
}

void readInteger(const Json& data, const char* name, qint64& option) {
    if (const std::optional<qint64> value = JsonLenient::optionalInteger(data, name))
        option = *value;
}

// The format names the engine knows, and no other text.
std::optional<OutputFormat> knownFormat(const QString& name) {
    // The lookup gives a plain format, not an optional, so its answer alone cannot tell a known
    // name from an unknown one. Turning the format back into its name and comparing does: only a
    // text that survives the round trip counts.
    const OutputFormat format = outputFormatFromString(name);
    return toString(format) == name ? std::optional<OutputFormat>(format) : std::nullopt;
}

} // namespace

StudioPreset StudioPreset::fromJson(const Json& object) {
    StudioPreset preset;
    preset.name = JsonLenient::textOr(object, "name", QStringLiteral("Preset"));
    // Without the key, data keeps its initial empty object, so applied finds no keys and changes
    // nothing.
    if (const Json* data = JsonLenient::optionalObject(object, "data"))
        preset.data = *data;
    return preset;
}

Json StudioPreset::toJson() const {
    Json object = Json::object();
    object["name"] = toStdString(name);
    object["data"] = data;
    return object;
}

StudioPresetMap StudioPresets::decode(const QString& text) {
    const Json root = parseJsonLenient(text.toUtf8());
    if (!root.is_object())
        return {};
    StudioPresetMap presets;
    for (const auto& [tool, list] : root.items()) {
        // One wrong entry drops the whole result, including tools already read: {"speed": [],
        // "volume": 3} gives an empty map, not the speed list alone.
        if (!list.is_array())
            return {};
        QList<StudioPreset> read;
        for (const Json& element : list) {
            if (!element.is_object())
                return {};
            read.append(StudioPreset::fromJson(element));
        }
        presets.insert(toQString(tool), read);
    }
    return presets;
}

QString StudioPresets::encode(const StudioPresetMap& presets) {
    Json root = Json::object();
    // The map yields tools in key order, while each list keeps the user's order, since a JSON
    // array is ordered. A tool with an empty list is written as [] and read back as an empty list.
    for (auto it = presets.cbegin(); it != presets.cend(); ++it) {
        Json list = Json::array();
        for (const StudioPreset& preset : it.value())
            list.push_back(preset.toJson());
        root[toStdString(it.key())] = list;
    }
    return toQString(root.dump());
}

StudioPresetMap StudioPresets::withSaved(StudioPresetMap presets, const QString& tool, const QString& name,
                                         const Json& data) {
    // The subscript creates an empty list for a tool without presets, so a first save needs no
    // special case. It works on the by-value map, so the caller's own map stays as it was.
    QList<StudioPreset>& list = presets[tool];
    for (StudioPreset& preset : list)
        if (preset.name == name) {
            // Overwriting in place keeps the preset's position in the list. Names are compared
            // exactly, so "Fast" and "fast" are two presets.
            preset.data = data;
            return presets;
        }
    list.append(StudioPreset{name, data});
    return presets;
}

StudioPresetMap StudioPresets::withRemoved(StudioPresetMap presets, const QString& tool, const QString& name) {
    // Here too the subscript adds an empty list when the tool had none. A name that is not found
    // removes nothing.
    presets[tool].removeIf([&](const StudioPreset& preset) { return preset.name == name; });
    return presets;
}

// Enum options are stored by name rather than by number, so reordering the enumerators does not
// change what a saved preset means. Renaming a value in its toString does.
std::optional<Json> StudioPresets::snapshot(StudioToolId tool, const StudioOptions& options) {
    Json data = Json::object();
    switch (tool) {
    case StudioToolId::compress:
        data[key("level")] = toStdString(toString(options.compress.level));
        data[key("res")] = toStdString(toString(options.compress.resolution));
        data[key("h265")] = options.compress.h265;
        data[key("mode")] = toStdString(toString(options.compress.mode));
        data[key("targetMB")] = options.compress.targetMB;
        return data;
    case StudioToolId::convert:
        data[key("quality")] = toStdString(toString(options.convert.quality));
        data[key("audioKbps")] = options.convert.audioKbps;
        // No key is written while no format is chosen. Applying such a preset then leaves the
        // format that is set at that moment.
        if (options.convert.format)
            data[key("format")] = toStdString(toString(*options.convert.format));
        return data;
    case StudioToolId::denoise:
        // The engine path is not saved: it describes the installation, not a choice, and applied
        // therefore keeps the path already in the options.
        data[key("method")] = toStdString(toString(options.denoise.method));
        data[key("strength")] = toStdString(toString(options.denoise.strength));
        return data;
    case StudioToolId::volume:
        data[key("mode")] = toStdString(toString(options.volume.mode));
        data[key("normTarget")] = options.volume.normTarget;
        data[key("volumeDb")] = options.volume.db;
        return data;
    case StudioToolId::speed:
        data[key("speed")] = options.speed.factor;
        return data;
    case StudioToolId::desilence:
        data[key("level")] = toStdString(toString(options.desilence.level));
        return data;
    default: return std::nullopt;
    }
}

// Starts from the options passed in and replaces only what the data names, so the other tools'
// options and the keys that could not be read come back unchanged.
StudioOptions StudioPresets::applied(StudioToolId tool, const Json& data, StudioOptions options,
                                     const StudioInput& input) {
    switch (tool) {
    case StudioToolId::compress:
        readEnum(data, "level", options.compress.level, compressLevelFromString);
        readEnum(data, "res", options.compress.resolution, resolutionFromString);
        if (const std::optional<bool> h265 = JsonLenient::optionalBool(data, "h265"))
            options.compress.h265 = *h265;
        readEnum(data, "mode", options.compress.mode, compressModeFromString);
        readNumber(data, "targetMB", options.compress.targetMB);
        break;
    case StudioToolId::convert:
        readEnum(data, "quality", options.convert.quality, convertQualityFromString);
        readInteger(data, "audioKbps", options.convert.audioKbps);
        // The name must be a known format and also among the targets for this input, because a
        // preset saved with one file may be used on another. Otherwise the present format stays.
        if (const std::optional<QString> name = JsonLenient::optionalText(data, "format"))
            if (const std::optional<OutputFormat> format = knownFormat(*name);
                format && StudioConvert::targets(input).contains(*format))
                options.convert.format = format;
        break;
    case StudioToolId::denoise:
        readEnum(data, "method", options.denoise.method, noiseMethodFromString);
        readEnum(data, "strength", options.denoise.strength, noiseStrengthFromString);
        break;
    case StudioToolId::volume:
        readEnum(data, "mode", options.volume.mode, volumeModeFromString);
        readInteger(data, "normTarget", options.volume.normTarget);
        readNumber(data, "volumeDb", options.volume.db);
        break;
    case StudioToolId::speed:
        // A factor of 0 or below would never play.
        if (const std::optional<double> speed = JsonLenient::optionalNumber(data, "speed"); speed && *speed > 0)
            options.speed.factor = *speed;
        break;
    case StudioToolId::desilence: readEnum(data, "level", options.desilence.level, silenceLevelFromString); break;
    default: break;
    }
    return options;
}

} // namespace korvel
