#pragma once

#include "features/conversion/domain/conversion_config.h"

#include <QStringList>
#include <chrono>
#include <optional>

// Pieces that several argument lists of the builder share.
namespace korvel::ffmpeg_parts {

// Refuses what ffmpeg would misread or turn into "inf": values out of range,
// an empty trim, relative paths (a leading "-" would read as an option).
void checkConfig(const ConversionConfig& config);
void checkPath(const QString& path, const char* name);

// "-ss" start, "-i" input, "-t" length, as far as the trim asks.
QStringList trimmedInput(const ConversionConfig& config, const QString& inputPath);
QStringList videoCodecArgs(const ConversionConfig& config);
QStringList audioCodecArgs(const ConversionConfig& config);
QStringList faststart(const ConversionConfig& config, bool forAudio);
QStringList metadataArgs(const ConversionConfig& config);
QStringList extraArgs(const ConversionConfig& config);
// Audio is re-encoded, so audio filters apply.
bool audioFilterable(const ConversionConfig& config);
bool changesSpeed(const ConversionConfig& config);

// The picture runs through a graph with a second picture or region.
bool isGraphRun(const ConversionConfig& config);
bool hasWatermark(const ConversionConfig& config);
bool usesSplitScreenGraph(const ConversionConfig& config);
QString filterComplex(const ConversionConfig& config, const QStringList& videoChain);

void addMusicArgs(QStringList& args, const ConversionConfig& config, const QString& outputPath,
                  std::optional<std::chrono::milliseconds> duration);
void addCoverImageArgs(QStringList& args, const ConversionConfig& config, const QString& outputPath,
                       std::optional<std::chrono::milliseconds> duration);
void addGifArgs(QStringList& args, const ConversionConfig& config, const QString& outputPath);
void addAnimatedWebpArgs(QStringList& args, const ConversionConfig& config, const QString& outputPath);

} // namespace korvel::ffmpeg_parts
