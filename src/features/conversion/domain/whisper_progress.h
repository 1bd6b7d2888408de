#pragma once

#include <QString>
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

// Hears one transcription's events, up to its final one: a transcript's
// path or an error.
class WhisperListener {
public:
    virtual ~WhisperListener() = default;
    virtual void heard(const WhisperProgress& event) = 0;
};

// Hears how far the download of the speech engine or of a model has come:
// the fraction of the current source's body, when its length is known.
class WhisperFetchListener {
public:
    virtual ~WhisperFetchListener() = default;
    virtual void fetched(double fraction) = 0;
};

} // namespace korvel
