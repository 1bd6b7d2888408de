#include "features/download_model/domain/entities/download_options.h"

#include "features/settings/domain/format_preset.h"
#include "features/settings/domain/settings_state.h"

#include <array>

namespace korvel {

namespace {

struct Option {
    const char* key;
    bool DownloadOptions::*value;
    std::optional<bool> DownloadOptionOverrides::*layer;
    bool SettingsState::*setting;
};

#define KORVEL_DOWNLOAD_OPTION(name) \
    {#name, &DownloadOptions::name, &DownloadOptionOverrides::name, &SettingsState::name}

// Every option, in its stored order, each under its field's name and beside
// the setting of the same name.
const std::array<Option, 5> kOptions = {{
    KORVEL_DOWNLOAD_OPTION(writeThumbnail),
    KORVEL_DOWNLOAD_OPTION(embedThumbnail),
    KORVEL_DOWNLOAD_OPTION(embedMetadata),
    KORVEL_DOWNLOAD_OPTION(embedChapters),
    KORVEL_DOWNLOAD_OPTION(forceRemux),
}};

#undef KORVEL_DOWNLOAD_OPTION

} // namespace

void writeDownloadOptions(const DownloadOptions& options, Json& object) {
    for (const Option& option : kOptions)
        object[option.key] = options.*option.value;
}

bool readDownloadOptions(const Json& object, DownloadOptions& options) {
    for (const Option& option : kOptions) {
        const auto found = object.find(option.key);
        if (found == object.end() || found->is_null())
            continue;
        if (!found->is_boolean())
            return false;
        options.*option.value = found->get<bool>();
    }
    return true;
}

DownloadOptionOverrides presetDownloadOptions(const FormatPresetExtended& preset) {
    return {.embedThumbnail = preset.embedThumbnail,
            .embedMetadata = preset.embedMetadata,
            .embedChapters = preset.embedChapters};
}

DownloadOptions resolveDownloadOptions(const SettingsState& settings, const DownloadOptionOverrides& preset,
                                       const DownloadOptionOverrides& platform) {
    DownloadOptions resolved;
    for (const Option& option : kOptions) {
        const bool setting = settings.*option.setting;
        resolved.*option.value = (preset.*option.layer).value_or((platform.*option.layer).value_or(setting));
    }
    return resolved;
}

} // namespace korvel
