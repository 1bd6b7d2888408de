#pragma once

#include "core/services/youtube_snapshot/youtube_watch_pages.h"
#include "features/ytdlp/data/ytdlp/ytdlp_private_file.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

namespace korvel {

struct YouTubeAttempt;

// What the plug-ins of one YouTube attempt read while yt-dlp runs: the
// variables to add to its environment and the captured page, whose private
// file exists as long as this does.
struct YtDlpPluginUse {
    QList<std::pair<QString, QString>> environment;
    std::unique_ptr<YtDlpPrivateFile> webViewPage;
    bool usesPoTokenProvider = false;
};

struct YtDlpPluginSources {
    // The tools folder the plug-ins are installed in; none: no run uses them.
    std::optional<QString> toolsFolder;
    // The per-user private folder the captured page is written into.
    QString privateRoot;
    // The watch pages the in-app browser captured.
    std::shared_ptr<YouTubeWatchPages> pages;
};

// Installs the plug-ins `attempt` uses for `url`: the captured page when the
// attempt requires it, the proof-of-origin token provider when the attempt
// uses one and a token is given. Throws YtDlpException
// (browserContextRequired) before anything runs when the page is required
// and none is fresh, and the installer's errors as they are.
QCoro::Task<YtDlpPluginUse> prepareYtDlpPlugins(YouTubeAttempt attempt, QString url,
                                                std::optional<QString> poToken, YtDlpPluginSources sources);

} // namespace korvel
