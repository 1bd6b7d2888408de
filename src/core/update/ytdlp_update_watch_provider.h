#pragma once

#include "core/update/ytdlp_update_watch.h"
#include "core/providers/provider.h"

#include <functional>

namespace korvel {

class BinaryManager;

// Whether any download is running right now (queued ones do not count). The
// downloads state overrides it; until one exists nothing can be running.
struct DownloadActivity {
    std::function<bool()> anyRunning = [] { return false; };
};
extern const Provider<DownloadActivity> downloadActivityProvider;

// The one yt-dlp update watch of the application.
extern const Provider<YtdlpUpdateWatch> ytdlpUpdateWatchProvider;

// Where a managed tool was found and its version, after the manager's start-up.
QCoro::Task<ToolProbe> probeManagedTool(BinaryManager& manager, BinaryType type);

} // namespace korvel
