#pragma once

#include <QString>
#include <optional>

namespace korvel {

// Rules of turning a reported yt-dlp output into a completed download:
// whether its container is the one asked for and the label of what was
// really delivered.
namespace YtdlpCompletionRules {

struct FinalExtensionMismatch {
    QString expected;
    QString actual;
};

// The expected and actual extensions when the output's extension differs
// from the asked format (the audio format for audio extraction, else the
// video format); no check for an absent, empty, "auto" or "best" format.
std::optional<FinalExtensionMismatch> finalExtensionMismatch(const std::optional<QString>& audioFormat,
                                                             bool extractAudio, const QString& outputPath,
                                                             const std::optional<QString>& videoFormat);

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
