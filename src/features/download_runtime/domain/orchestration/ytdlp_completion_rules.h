#pragma once

#include <QString>
#include <optional>

namespace korvel {

// Rules of turning a reported yt-dlp output into a completed download: the
// label of what was really delivered.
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

} // namespace YtdlpCompletionRules

} // namespace korvel
