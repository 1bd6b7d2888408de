#pragma once

#include "core/l10n/app_localizations.h"
#include "features/conversion/domain/conversion_config.h"
#include "features/studio/domain/studio_input.h"

#include <optional>

namespace korvel {

enum class LoopMode { loop, reverse };

struct SpeedOptions {
    double factor = 1.5;
    bool operator==(const SpeedOptions&) const = default;
};

struct LoopOptions {
    LoopMode mode = LoopMode::loop;
    // How many times the output plays the input.
    qint64 times = 2;
    bool operator==(const LoopOptions&) const = default;
};

struct FramesOptions {
    bool intervalMode = false;
    qint64 everySeconds = 2;
    QString imageExt = QStringLiteral("jpg");
    // The playhead of the preview: where the single frame is taken.
    qint64 atMs = 0;
    bool operator==(const FramesOptions&) const = default;
};

// A translation key with its named parameters.
struct StudioKeyText {
    QString key;
    AppLocalizations::NamedArgs named;
};

namespace StudioTempo {
inline const QList<double> kSpeedChips = {0.25, 0.5, 0.75, 1.25, 1.5, 2.0, 3.0, 4.0};
inline const QList<qint64> kLoopChips = {2, 3, 4, 5, 10};
inline const QList<qint64> kFramesChips = {1, 2, 3, 5, 10, 30};

// A whole factor without decimals, else the shortest text that reads back.
QString factorText(double factor);
StudioKeyText speedCaption(double factor);
StudioKeyText loopCaption(const LoopOptions& options, qint64 durationMs);
ConversionConfig buildSpeedConfig(const SpeedOptions& options, const StudioInput& input);
ConversionConfig buildLoopConfig(const LoopOptions& options, const StudioInput& input);
ConversionConfig buildFramesConfig(const FramesOptions& options);
// Reversing holds every decoded frame in memory; the bytes a second of the
// input's picture takes there (30 frames a second when unknown).
double reverseBytesPerSecond(const StudioInput& input);
// The longest input that fits the budget, whole seconds; none when it all fits.
std::optional<qint64> reverseLongestSeconds(const StudioInput& input, qint64 budgetBytes);
} // namespace StudioTempo

QString toString(LoopMode mode);
std::optional<LoopMode> loopModeFromString(const QString& name);

} // namespace korvel
