#pragma once

#include "features/conversion/domain/conversion_config.h"

#include <QStringList>
#include <chrono>
#include <optional>

namespace korvel::ffmpeg_filters {

// A text or path as one option value of a filter, inside apostrophes: the
// graph parser unquotes it first, then the option parser unescapes it.
QString quoted(const QString& value);

QStringList crop(const ConversionConfig& config);
QStringList rotate(const ConversionConfig& config);
QStringList scale(const ConversionConfig& config);
QStringList colourAdjustment(const ConversionConfig& config);
QString letterbox(const QString& ratio);
QString drawtext(const QString& text, const TextOverlayConfig& style);
QString subtitles(const QString& path);
QString lut(const QString& path);
QString loudnorm();
QString equaliser(const QString& preset);
QString compressor();
QString videoSpeed(double speed);
QStringList atempo(double speed);
// Both fade-outs need the duration; none when the media is shorter than the fade.
std::optional<QString> fadeOut(const char* prefix, const ConversionConfig& config,
                               std::optional<std::chrono::milliseconds> duration);
QString fadeIn(const char* prefix, const ConversionConfig& config);

// The filters that sharpen, grade and decorate the picture, shared by the
// linear chain, two-pass encodes and stabilisation: everything from
// deinterlace to letterbox; only a one-pass run interpolates or applies a LUT.
QStringList enhancement(const ConversionConfig& config, bool onePass);
QStringList drawtextOf(const ConversionConfig& config);

} // namespace korvel::ffmpeg_filters
