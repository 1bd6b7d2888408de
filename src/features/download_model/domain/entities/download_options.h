#pragma once

#include "core/utils/json.h"

#include <optional>

namespace korvel {

struct FormatPresetExtended;
struct SettingsState;

// The options of a download, once as values (`PlainValue`) and once as a
// layer that may leave each one unset (`OptionalValue`); a new option is one
// field here.
template <template <class> class Value> struct DownloadOptionsOf {
    Value<bool> writeThumbnail{};
    Value<bool> embedThumbnail{};
    Value<bool> embedMetadata{};
    Value<bool> embedChapters{};
    Value<bool> forceRemux{};

    bool operator==(const DownloadOptionsOf&) const = default;
};

template <class T> using PlainValue = T;
template <class T> using OptionalValue = std::optional<T>;

// What a preset or a platform's remembered choice sets; an unset option is
// left to the next layer.
using DownloadOptionOverrides = DownloadOptionsOf<OptionalValue>;

// What a download does to its file beside fetching it: the thumbnail
// written beside it or embedded, the metadata and chapters embedded, a remux
// into the chosen container. One record from the start's request through the
// plan stored with the row to yt-dlp's arguments, so every later run repeats
// the first run's choice.
using DownloadOptions = DownloadOptionsOf<PlainValue>;

// The options as members of `object` under their own names, the keys the
// stored plans have always had.
void writeDownloadOptions(const DownloadOptions& options, Json& object);
// Reads the members `object` has into `options`; an absent or null one keeps
// its value. False for one of the wrong type.
bool readDownloadOptions(const Json& object, DownloadOptions& options);

// What a preset sets of the options: the three embeds; the rest are left to
// the platform and the settings.
DownloadOptionOverrides presetDownloadOptions(const FormatPresetExtended& preset);

// The options of a start: the preset's override, else the platform's, else
// the setting.
DownloadOptions resolveDownloadOptions(const SettingsState& settings, const DownloadOptionOverrides& preset = {},
                                       const DownloadOptionOverrides& platform = {});

} // namespace korvel
