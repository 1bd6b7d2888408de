#include "features/download_model/domain/entities/download_options.h"

#include "core/utils/json_fields.h"
#include "features/settings/domain/format_preset.h"
#include "features/settings/domain/settings_state.h"

#include <tuple>

namespace korvel {

namespace {

// One option: its key, its part, its field in the record and in a layer, and
// the setting of the same name it follows, if any.
template <class T> struct Option {
    const char* key;
    DownloadOptionPart part;
    T DownloadOptions::*value;
    std::optional<T> DownloadOptionOverrides::*layer;
    T SettingsState::*setting = nullptr;
};

// Spelled out for the compilers that deduce no aggregate's arguments.
template <class T>
Option(const char*, DownloadOptionPart, T DownloadOptions::*, std::optional<T> DownloadOptionOverrides::*)
    -> Option<T>;
template <class T>
Option(const char*, DownloadOptionPart, T DownloadOptions::*, std::optional<T> DownloadOptionOverrides::*,
       T SettingsState::*) -> Option<T>;

#define KORVEL_DOWNLOAD_OPTION_WITHOUT_SETTING(part, name) \
    Option{#name, DownloadOptionPart::part, &DownloadOptions::name, &DownloadOptionOverrides::name}
#define KORVEL_DOWNLOAD_OPTION(part, name)                                                            \
    Option{#name, DownloadOptionPart::part, &DownloadOptions::name, &DownloadOptionOverrides::name, \
           &SettingsState::name}

// Every option, in its stored order.
const auto kOptions = std::make_tuple(KORVEL_DOWNLOAD_OPTION(file, writeThumbnail),
                                      KORVEL_DOWNLOAD_OPTION(file, embedThumbnail),
                                      KORVEL_DOWNLOAD_OPTION(file, embedMetadata),
                                      KORVEL_DOWNLOAD_OPTION(file, embedChapters),
                                      KORVEL_DOWNLOAD_OPTION(file, forceRemux),
                                      KORVEL_DOWNLOAD_OPTION_WITHOUT_SETTING(fetch, proxyUrl),
                                      KORVEL_DOWNLOAD_OPTION(fetch, geoBypass),
                                      KORVEL_DOWNLOAD_OPTION(fetch, geoBypassCountry),
                                      KORVEL_DOWNLOAD_OPTION(fetch, archiveEnabled),
                                      KORVEL_DOWNLOAD_OPTION_WITHOUT_SETTING(fetch, archiveFile),
                                      KORVEL_DOWNLOAD_OPTION(fetch, dateAfter),
                                      KORVEL_DOWNLOAD_OPTION(fetch, dateBefore),
                                      KORVEL_DOWNLOAD_OPTION(fetch, minDuration),
                                      KORVEL_DOWNLOAD_OPTION(fetch, maxDuration),
                                      KORVEL_DOWNLOAD_OPTION(fetch, socketTimeout),
                                      KORVEL_DOWNLOAD_OPTION(fetch, maxRetries),
                                      KORVEL_DOWNLOAD_OPTION(fetch, httpChunkSizeMb),
                                      KORVEL_DOWNLOAD_OPTION_WITHOUT_SETTING(fetch, numSegments),
                                      KORVEL_DOWNLOAD_OPTION_WITHOUT_SETTING(fetch, speedLimitBytes));

#undef KORVEL_DOWNLOAD_OPTION
#undef KORVEL_DOWNLOAD_OPTION_WITHOUT_SETTING

template <class Visit> void forEachOption(std::optional<DownloadOptionPart> only, Visit&& visit) {
    std::apply(
        [&](const auto&... option) {
            ((!only || option.part == *only ? visit(option) : void()), ...);
        },
        kOptions);
}

template <class Visit> bool allOptions(std::optional<DownloadOptionPart> only, Visit&& visit) {
    return std::apply(
        [&](const auto&... option) { return (((only && option.part != *only) || visit(option)) && ...); },
        kOptions);
}

Json optionJson(bool value) { return value; }
Json optionJson(int value) { return value; }
Json optionJson(const std::optional<QString>& value) {
    return value ? Json(toStdString(*value)) : Json(nullptr);
}
template <class Number> Json optionJson(const std::optional<Number>& value) {
    return value ? Json(*value) : Json(nullptr);
}

bool readOption(const Json& value, bool& out) {
    if (!value.is_boolean())
        return false;
    out = value.get<bool>();
    return true;
}
bool readOption(const Json& value, std::optional<QString>& out) {
    if (!value.is_string())
        return false;
    out = jsonString(value);
    return true;
}
// A stored count wider than an int is narrowed as the runs have always taken it.
template <class Number> bool readNumber(const Json& value, Number& out) {
    const auto number = JsonFields::integerValue(value);
    if (number)
        out = Number(*number);
    return number.has_value();
}
bool readOption(const Json& value, int& out) { return readNumber(value, out); }
template <class Number> bool readOption(const Json& value, std::optional<Number>& out) {
    Number number{};
    if (!readNumber(value, number))
        return false;
    out = number;
    return true;
}

} // namespace

void writeDownloadOptions(const DownloadOptions& options, Json& object,
                          std::optional<DownloadOptionPart> only) {
    forEachOption(only, [&](const auto& option) { object[option.key] = optionJson(options.*option.value); });
}

bool readDownloadOptions(const Json& object, DownloadOptions& options,
                         std::optional<DownloadOptionPart> only) {
    return allOptions(only, [&](const auto& option) {
        const auto found = object.find(option.key);
        return found == object.end() || found->is_null() || readOption(*found, options.*option.value);
    });
}

DownloadOptionOverrides presetDownloadOptions(const FormatPresetExtended& preset) {
    return {.embedThumbnail = preset.embedThumbnail,
            .embedMetadata = preset.embedMetadata,
            .embedChapters = preset.embedChapters};
}

DownloadOptions resolveDownloadOptions(const SettingsState& settings, const DownloadOptionOverrides& preset,
                                       const DownloadOptionOverrides& platform,
                                       std::optional<DownloadOptionPart> only) {
    DownloadOptions resolved;
    forEachOption(only, [&](const auto& option) {
        auto& value = resolved.*option.value;
        const auto& fallback = option.setting ? settings.*option.setting : value;
        value = (preset.*option.layer).value_or((platform.*option.layer).value_or(fallback));
    });
    return resolved;
}

} // namespace korvel
