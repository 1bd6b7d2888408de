#pragma once

#include <QString>
#include <optional>

namespace korvel {

// Whether a yt-dlp of this version (YYYY.MM.DD, an optional .N after it)
// takes --js-runtimes: 2025.11.12 and later do; an older one refuses the
// whole run over the unknown option. An unreadable version counts as older.
bool ytdlpTakesJsRuntimes(const QString& version);

// The JavaScript runtime to hand to the installed yt-dlp: the runtime's path
// when that yt-dlp takes one, else none (logged once per process).
std::optional<QString> jsRuntimeForYtdlp(std::optional<QString> runtimePath,
                                         const std::optional<QString>& ytdlpVersion);

} // namespace korvel
