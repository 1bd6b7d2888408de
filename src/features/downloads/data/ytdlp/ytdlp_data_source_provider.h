#pragma once

#include "core/providers/provider.h"

namespace korvel {

class YtDlpDataSource;

// The process's yt-dlp engine, on the tool manager and the native engine.
// The collaborators of other areas keep their defaults until bound here.
extern const Provider<YtDlpDataSource> ytdlpDataSourceProvider;

} // namespace korvel
