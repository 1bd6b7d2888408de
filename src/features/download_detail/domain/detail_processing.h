#pragma once

#include "features/download_list/domain/processing_status.h"

#include <QString>
#include <optional>

namespace korvel {

// The processing card's live line and bar: the encode's percent (with the
// time left when known), the waiting text, or the time since processing
// began; the bar only with a known fraction.
struct ProcessingCardLine {
    QString subtitle;
    std::optional<double> fraction;
};

ProcessingCardLine processingCardLine(const ProcessingState& state, Instant now,
                                      const std::optional<MediaOutputProgressEntry>& encode);

} // namespace korvel
