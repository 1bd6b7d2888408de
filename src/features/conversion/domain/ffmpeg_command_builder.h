#pragma once

#include "features/conversion/domain/conversion_config.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <chrono>
#include <optional>

namespace korvel {

// Turns a configuration into the arguments of ffmpeg runs. Every list starts
// with "-y" and ends with the output (or the null output "NUL"); none holds
// the executable. A configuration no run may be built from raises
// ConversionArgumentError before anything starts.
class FFmpegCommandBuilder final {
public:
    using Duration = std::optional<std::chrono::milliseconds>;

    // The trim facts count as false when none.
    QStringList buildArgs(const ConversionConfig& config, Duration duration, const QString& inputPath,
                          const QString& outputPath, std::optional<bool> isHighBitDepth = {},
                          std::optional<bool> startsOnKeyframe = {}) const;
    // Pass 1 and pass 2.
    QList<QStringList> buildTwoPassArgs(const ConversionConfig& config, const QString& inputPath,
                                        const QString& outputPath, const QString& passLogPrefix) const;
    // A stream-copy cut that would start between keyframes becomes a re-encode.
    static ConversionConfig exactTrim(const ConversionConfig& config, std::optional<bool> isHighBitDepth,
                                      std::optional<bool> startsOnKeyframe);
    static bool trimDependsOnSource(const ConversionConfig& config);

    // Detect pass and transform pass.
    QList<QStringList> buildStabilizationArgs(const ConversionConfig& config, const QString& inputPath,
                                              const QString& outputPath, const QString& transformsPath) const;
    // Inputs without sound are keyed by index to their length in seconds:
    // they get silence of that length, as the merge needs a sound leg each.
    using SilentInputs = QHash<qsizetype, double>;

    QStringList buildConcatFilterArgs(const ConversionConfig& config, const QStringList& inputPaths,
                                      const QString& outputPath, const SilentInputs& silent = {}) const;
    QStringList buildConcatDemuxerArgs(const QString& listFilePath, const QString& outputPath) const;
    // One duration in seconds per input, 0 where unknown.
    QStringList buildConcatWithTransitionArgs(const QList<double>& durations, const ConversionConfig& config,
                                              const QStringList& inputPaths, const QString& outputPath,
                                              double transitionSeconds, const SilentInputs& silent = {}) const;
    QStringList buildSplitArgs(const QString& inputPath, qint64 segmentSeconds,
                               const QString& outputPattern) const;
    QStringList buildFramesArgs(const QString& inputPath, qint64 intervalSeconds, bool isJpeg,
                                const QString& outputPattern) const;
    QStringList buildSubtitleExtractArgs(const QString& inputPath, const QString& outputPath,
                                         qint64 subtitleIndex) const;
    QStringList buildThumbnailArgs(const QString& inputPath, const QString& outputPath, double seconds) const;
};

} // namespace korvel
