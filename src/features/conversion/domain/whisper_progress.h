#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace korvel {

enum class WhisperQuality { fast, balanced, best };

// One event of a transcription.
struct WhisperProgress {
    double fraction = 0;
    // "Preparing audio", "Listening", "Done", or empty on a failure.
    QString stage;
    std::optional<QString> srtPath;
    // "Cancelled" for a stopped run.
    std::optional<QString> error;
};

using WhisperSink = std::function<void(const WhisperProgress&)>;

} // namespace korvel
