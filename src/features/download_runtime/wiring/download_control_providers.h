#pragma once

#include "core/providers/provider.h"

namespace korvel {

class DownloadControlOperations;

// Pause, resume, cancel, delete and retry of existing rows on the engines of
// the process: the yt-dlp engine, the native direct downloads and the
// gallery route.
extern const Provider<DownloadControlOperations> downloadControlOperationsProvider;

} // namespace korvel
