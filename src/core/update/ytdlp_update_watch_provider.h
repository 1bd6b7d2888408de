#pragma once

#include "core/update/ytdlp_update_watch.h"
#include "core/update/ytdlp_watch_ports.h"
#include "core/providers/provider.h"


namespace korvel {

class BinaryManager;

// Whether any download is running right now (queued ones do not count): the
// live downloads state linked into the process answers. A process without
// one has nothing running.
extern const Provider<ActiveDownloads> activeDownloadsProvider;

// The one yt-dlp update watch of the application.
extern const Provider<YtdlpUpdateWatch> ytdlpUpdateWatchProvider;

// Where a managed tool was found and its version, after the manager's start-up.
QCoro::Task<ToolProbe> probeManagedTool(BinaryManager& manager, BinaryType type);

} // namespace korvel
