#pragma once

#include <QString>
#include <chrono>
#include <optional>

namespace korvel {

// One event of an engine run: progress, or its end with an error text
// ("Cancelled" for a cancellation) or with completion.
struct ConversionProgress {
    double progress = 0;
    // The digits ffmpeg printed, followed by "x".
    std::optional<QString> speed;
    std::optional<std::chrono::milliseconds> eta;
    std::optional<qint64> outputSize;
    bool isComplete = false;
    std::optional<QString> error;

    static ConversionProgress started() { return {}; }
    static ConversionProgress completed(qint64 outputSize) { return {1.0, {}, {}, outputSize, true, {}}; }
    static ConversionProgress failed(const QString& error) { return {0.0, {}, {}, {}, false, error}; }

    // One status line of ffmpeg's standard error; none when it reports no time.
    static std::optional<ConversionProgress> parse(QStringView line, qint64 totalMs);

    // This event of pass 1 or 2 as a share of a run of two passes: each pass
    // is half of the run, and the time left in pass 1 counts both.
    ConversionProgress asPassOfTwo(int pass) const;

    bool operator==(const ConversionProgress&) const = default;
};

} // namespace korvel
