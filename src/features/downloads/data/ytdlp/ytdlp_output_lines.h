#pragma once

#include "features/downloads/data/ytdlp/ytdlp_error_type.h"
#include "features/downloads/data/ytdlp/ytdlp_progress_event.h"

#include <QString>
#include <optional>

namespace korvel {

// The post-processing stage a yt-dlp line announces ("[Merger] ...").
std::optional<YtDlpDownloadStatus> stageOfLine(const QString& line);

bool isErrorLine(const QString& line);

// The failure a yt-dlp error text stands for; `unknown` when none matches.
YtDlpErrorType classifyYtDlpFailure(const QString& errorText);

} // namespace korvel
