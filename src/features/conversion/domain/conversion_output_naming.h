#pragma once

#include "features/conversion/domain/conversion_config.h"

#include <QString>
#include <functional>
#include <optional>

namespace korvel {

// Whether a candidate output target may be taken (nothing is there and no
// job claims it).
using OutputTargetFree = std::function<bool(const QString& path)>;

// The comparison key of a target: absolute, normalised and lower-cased, so
// two targets that differ only in letter case are the same.
QString outputTargetKey(const QString& path);
// A split job's folder: the path without its extension.
QString normalizeSplitOutputPath(const QString& path);
// The first free numbered variant of path: stem_1, stem_2, ... in its folder.
QString nextAvailableOutputTarget(const QString& path, bool isFolder, const OutputTargetFree& isFree);
// The first free output target of a new job by the naming rules.
QString generateOutputPath(const QString& inputPath, const ConversionConfig& config,
                           const std::optional<QString>& customName, const std::optional<QString>& outputDir,
                           const std::optional<QString>& suffix, const OutputTargetFree& isFree);

} // namespace korvel
