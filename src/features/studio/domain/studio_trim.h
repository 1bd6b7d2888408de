#pragma once

#include "core/l10n/app_localizations.h"
#include "features/conversion/domain/conversion_config.h"
#include "features/studio/domain/studio_input.h"

#include <QList>
#include <optional>

namespace korvel {

// Whole milliseconds from the input's start; empty when end <= start.
struct MsRange {
    qint64 start = 0;
    qint64 end = 0;
    bool isEmpty() const { return end <= start; }
    bool operator==(const MsRange&) const = default;
};

enum class TrimToolMode { keep, cut };

struct TrimOptions {
    qint64 startMs = 0;
    qint64 endMs = 0;
    TrimToolMode mode = TrimToolMode::keep;
    // Sorted by start, none empty, none overlapping or touching another.
    QList<MsRange> cuts;
    // Raised by one to make the preview seek to seekMs.
    qint64 seekToken = 0;
    qint64 seekMs = 0;
    bool operator==(const TrimOptions&) const = default;
};

namespace StudioTrim {
// The narrowest range the marks keep apart where the length allows it.
inline constexpr qint64 kMinRangeMs = 200;

// A sorted copy with empty ranges dropped and overlapping or touching ones joined.
QList<MsRange> mergeRanges(const QList<MsRange>& ranges);
// What stays of 0..total once the cuts, clamped to it, are removed.
QList<MsRange> keptIntervals(const QList<MsRange>& cuts, qint64 totalMs);
// The graph keeping the ranges and joining them; never given an empty list.
QString cutFilter(const QList<MsRange>& ranges, bool audio, bool video);
// The length left once every cut is removed from the duration.
qint64 remainingMs(const QList<MsRange>& cuts, qint64 durationMs);
// The total a cut-mode run removes from: the duration, else the marked end.
qint64 cutTotalMs(const TrimOptions& options, const StudioInput& input);

// A new input starts with the whole length marked and no cuts.
TrimOptions withNewInput(TrimOptions options, qint64 durationMs);
TrimOptions withStart(TrimOptions options, qint64 ms, qint64 durationMs);
TrimOptions withEnd(TrimOptions options, qint64 ms, qint64 durationMs);
// A dragged handle: the preview seeks to the one that moved.
TrimOptions withRange(TrimOptions options, qint64 startMs, qint64 endMs);
// The marked range becomes a cut when it is long enough.
TrimOptions withCutAdded(TrimOptions options);
TrimOptions withCutRemoved(TrimOptions options, qint64 index);

bool cutsSomething(const TrimOptions& options);
// Keeps the ranges and joins them in one re-encode: the picture unless the
// probe found none, the sound when `audio`.
ConversionConfig keptRangesConfig(const QList<MsRange>& kept, const StudioInput& input, bool audio);
ConversionConfig buildConfig(const TrimOptions& options, const StudioInput& input);
} // namespace StudioTrim

QString toString(TrimToolMode mode);
std::optional<TrimToolMode> trimToolModeFromString(const QString& name);

} // namespace korvel
