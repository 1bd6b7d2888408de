#pragma once

#include "bridge/engine_lib_api.h"

#include <QString>
#include <optional>
#include <utility>

namespace korvel::bridge {

// What a read through the engine's yt-dlp operations (a listing, a search, a
// channel's facts) needs of the tool, kept by the repositories that make them.
struct YtDlpReadSettings {
    QString ytdlpPath;
    std::optional<QString> cookiesFile;
    std::optional<QString> jsRuntimePath;
    // A private folder of this user: a proxy's credentials reach yt-dlp
    // through a file in it, never its command line.
    QString privateFolder;

    // These settings with other cookies where a file is given.
    YtDlpReadSettings withCookies(std::optional<QString> file) const
    {
        YtDlpReadSettings settings = *this;
        if (file)
            settings.cookiesFile = std::move(file);
        return settings;
    }

    YtdlpToolArgs toolArgs(std::optional<QString> proxyUrl) const
    {
        YtdlpToolArgs tool;
        tool.binaryPath = ytdlpPath;
        tool.cookiesFile = cookiesFile;
        tool.proxyUrl = std::move(proxyUrl);
        tool.jsRuntimePath = jsRuntimePath;
        return tool;
    }
};

} // namespace korvel::bridge
