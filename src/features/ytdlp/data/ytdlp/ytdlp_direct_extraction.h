#pragma once

#include "features/ytdlp/domain/ytdlp_video_info.h"

#include <QCoroTask>
#include <QStringList>
#include <memory>
#include <optional>

namespace korvel {

class ProcessCancellation;

namespace bridge {
struct YtdlpExtractArgs;
} // namespace bridge

// Why the app runs an extraction's yt-dlp itself after the engine failed it:
// "spawn_failed" when the engine could not start yt-dlp, "timeout" when its
// run passed the time limit; none for every other failure.
std::optional<QString> directExtractionReason(const QString& engineMessage);

// yt-dlp's command line for one info JSON, the one the engine runs.
QStringList ytdlpExtractArguments(const bridge::YtdlpExtractArgs& args);

// Runs yt-dlp as a plain child under the extraction's time limit (120 s when
// none). Throws YtDlpException for a failure yt-dlp reported or a program
// that cannot be started, FormatError for an answer that is no info JSON,
// and time-outs, cancellation and output limits as they are.
QCoro::Task<YtDlpVideoInfo> extractInfoDirectly(bridge::YtdlpExtractArgs args,
                                                std::shared_ptr<ProcessCancellation> cancellation);

} // namespace korvel
