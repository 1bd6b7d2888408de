#pragma once

#include "features/studio/domain/studio_trim.h"

#include <QStringList>
#include <optional>

namespace korvel {

enum class SilenceLevel { gentle, balanced, aggressive };

struct DesilenceOptions {
    SilenceLevel level = SilenceLevel::balanced;
    bool operator==(const DesilenceOptions&) const = default;
};

namespace StudioSilence {
// Each kept range is widened by this much on both sides.
inline constexpr qint64 kMarginMs = 60;

QString filterFor(SilenceLevel level);
// ffmpeg's arguments for a scan of the path: sound decoded once, nothing written.
QStringList detectArguments(const QString& path, SilenceLevel level);
// The silences ffmpeg's standard error reports, clamped to 0..duration. Only
// the detector's own lines count: the file's tags are printed too, and a
// title reading "silence_start: 1" must not cut anything.
QList<MsRange> parseSilences(const QString& stderrText, qint64 durationMs);
// What stays between the silences, widened by the margin and joined.
QList<MsRange> keptFromSilences(const QList<MsRange>& silences, qint64 durationMs);
qint64 totalMs(const QList<MsRange>& ranges);
ConversionConfig buildConfig(const QList<MsRange>& kept, const StudioInput& input);
} // namespace StudioSilence

QString toString(SilenceLevel level);
std::optional<SilenceLevel> silenceLevelFromString(const QString& name);

} // namespace korvel
