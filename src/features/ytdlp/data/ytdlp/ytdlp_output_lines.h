#pragma once

#include "features/ytdlp/domain/ytdlp_error_type.h"
#include "features/ytdlp/data/ytdlp/ytdlp_progress_event.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

// The post-processing stage a yt-dlp line announces ("[Merger] ...").
std::optional<YtDlpDownloadStatus> stageOfLine(const QString& line);

bool isErrorLine(const QString& line);

// The subtitle languages yt-dlp announces it fetches
// ("[info] <id>: Downloading subtitles: en, de"); none for any other line.
std::optional<QStringList> fetchedSubtitleLanguagesOfLine(const QString& line);

// The languages asked for that a finished run fetched no subtitles in:
// yt-dlp silently drops a language the video has none in.
QStringList skippedSubtitleLanguages(const QStringList& requested, const QStringList& fetched);

// The failure a yt-dlp error text stands for; `unknown` when none matches.
YtDlpErrorType classifyYtDlpFailure(const QString& errorText);

} // namespace korvel
