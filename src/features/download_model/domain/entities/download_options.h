#pragma once

#include "core/utils/json.h"

#include <QString>
#include <QtGlobal>
#include <optional>
#include <type_traits>

namespace korvel {

struct FormatPresetExtended;
struct SettingsState;

// A field's starting value: its default in the plain record, unset in an
// overrides layer.
template <class Field, class Plain> constexpr Field initialOptionValue(Plain plain) {
    if constexpr (std::is_same_v<Field, Plain>)
        return plain;
    else
        return Field{};
}

// The options of a download, once as values (`PlainValue`) and once as a
// layer that may leave each one unset (`OptionalValue`); a new option is one
// field here and one line in the catalog of download_options.cpp.
template <template <class> class Value> struct DownloadOptionsOf {
    // What is done to the file beside fetching it.
    Value<bool> writeThumbnail{};
    Value<bool> embedThumbnail{};
    Value<bool> embedMetadata{};
    Value<bool> embedChapters{};
    Value<bool> forceRemux{};
    // How the media is fetched: through which proxy and region, against which
    // archive, which entries are skipped by date or length, and at what pace.
    Value<std::optional<QString>> proxyUrl{};
    Value<bool> geoBypass{};
    Value<std::optional<QString>> geoBypassCountry{};
    Value<bool> archiveEnabled{};
    Value<std::optional<QString>> archiveFile{};
    Value<std::optional<QString>> dateAfter{};
    Value<std::optional<QString>> dateBefore{};
    Value<std::optional<int>> minDuration{};
    Value<std::optional<int>> maxDuration{};
    Value<int> socketTimeout = initialOptionValue<Value<int>>(30);
    Value<int> maxRetries = initialOptionValue<Value<int>>(5);
    Value<int> httpChunkSizeMb = initialOptionValue<Value<int>>(10);
    Value<int> numSegments = initialOptionValue<Value<int>>(1);
    Value<std::optional<qint64>> speedLimitBytes{};

    bool operator==(const DownloadOptionsOf&) const = default;
};

template <class T> using PlainValue = T;
template <class T> using OptionalValue = std::optional<T>;

// What a preset or a platform's remembered choice sets; an unset option is
// left to the next layer.
using DownloadOptionOverrides = DownloadOptionsOf<OptionalValue>;

// How a download fetches its media and what it does to the file beside: one
// record from the start's request through the plan stored with the row to
// yt-dlp's arguments, so every later run repeats the first run's choice.
using DownloadOptions = DownloadOptionsOf<PlainValue>;

// The record's two parts, each a run of its own keys in a stored plan: what
// is done to the file (the thumbnail, metadata, chapters and remux) and how
// the media is fetched (the rest).
enum class DownloadOptionPart { file, fetch };

// The options as members of `object` under their own names, an unset one as
// null: the keys and shapes the stored plans have always had. `only` limits
// it to one part.
void writeDownloadOptions(const DownloadOptions& options, Json& object,
                          std::optional<DownloadOptionPart> only = std::nullopt);
// Reads the members `object` has into `options`; an absent or null one keeps
// its value. False for one of the wrong type.
bool readDownloadOptions(const Json& object, DownloadOptions& options,
                         std::optional<DownloadOptionPart> only = std::nullopt);

// What a preset sets of the options: the three embeds; the rest are left to
// the platform and the settings.
DownloadOptionOverrides presetDownloadOptions(const FormatPresetExtended& preset);

// The options of a start: for each, the preset's override, else the
// platform's, else the setting of the same name; the proxy, the archive
// file, the segments and the speed limit have no such setting and keep the
// record's defaults for the start to set. With `only`, the other part keeps
// the record's defaults too: a browser handoff and a plan rebuilt for a
// retry follow the settings for the file only.
DownloadOptions resolveDownloadOptions(const SettingsState& settings, const DownloadOptionOverrides& preset = {},
                                       const DownloadOptionOverrides& platform = {},
                                       std::optional<DownloadOptionPart> only = std::nullopt);

} // namespace korvel
