#pragma once

#include "core/platform/clock.h"
#include "features/download_model/domain/services/runtime_log.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

// Rules of turning a reported yt-dlp output into a completed download: the
// label of what was really delivered and the per-format files left beside it.
namespace YtdlpCompletionRules {

// The requested label with its height rewritten to what arrived: to the HLS
// fallback's height when there was one, else to the delivered tier when that
// is lower; none when the label stands.
std::optional<QString> deliveredVideoQualityLabel(std::optional<int> hlsHeight,
                                                  std::optional<int> deliveredHeight,
                                                  std::optional<int> deliveredWidth,
                                                  const std::optional<QString>& label);

// "720p (HLS fallback)", or "HLS fallback" without a height.
QString hlsFallbackLabel(std::optional<int> actualHeight);

// Files directly in the folder that yt-dlp left for the stem's formats
// ("Clip.f137.mp4", "Clip.fhls-1080.mp4"). Only files modified at or after
// `notBefore` count: a same-named download of an earlier run keeps its files.
QCoro::Task<QStringList> findDashOriginals(QString folder, QString stem, Instant notBefore);

// Deletes the per-format originals beside the output; logs and never throws.
QCoro::Task<> cleanupDashOriginals(QString outputPath, bool vault, Instant notBefore, RuntimeLog log);

} // namespace YtdlpCompletionRules

} // namespace korvel
