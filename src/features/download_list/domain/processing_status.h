#pragma once

#include "core/platform/clock.h"
#include "features/media_output/domain/media_output_progress.h"

#include <QString>
#include <optional>

namespace korvel {

// The live detail of a download in post-processing, made anew at every
// refresh; the encode report is looked up at each use, never kept.
struct ProcessingState {
    bool waitingForOutputSlot = false;
    std::optional<Instant> startedAt;
    qint64 downloadId = 0;

    std::optional<double> fraction(const std::optional<MediaOutputProgressEntry>& encode) const;
    std::optional<QString> detail(Instant now, const std::optional<MediaOutputProgressEntry>& encode) const;
    // Whether the text changes with time, so a ticker should refresh it.
    bool ticks() const { return !waitingForOutputSlot && startedAt.has_value(); }
};

// m:ss below an hour, else h:mm:ss; negative counts as zero.
QString formatProcessingElapsed(Microseconds elapsed);

} // namespace korvel
