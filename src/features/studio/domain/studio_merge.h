#pragma once

#include "features/conversion/domain/conversion_config.h"
#include "features/conversion/domain/media_info.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace korvel {

struct MergeOptions {
    // In merge order: the first is the job's input, the rest are joined to it.
    QStringList files;
    bool crossfade = false;
    double crossfadeSeconds = 0.7;
    bool operator==(const MergeOptions&) const = default;
};

namespace StudioMerge {
inline constexpr double kShortestFade = 0.3;
inline constexpr double kLongestFade = 2.0;

// Every file's extension names an audio format.
bool isAudio(const QStringList& files);
// "audiotrack", "image" or "movie", by the extension.
QString kindIcon(const QString& path);
// The list with the file at `index` moved by `delta` places; unchanged when
// either place is outside it.
QStringList moved(QStringList files, qsizetype index, int delta);
// An audio list, or a list whose every probe found a picture.
bool canJoin(const QStringList& files, const QList<std::optional<MediaInfo>>& probes);
// One probe a file, in list order.
ConversionConfig buildConfig(const MergeOptions& options, const QList<std::optional<MediaInfo>>& probes);
} // namespace StudioMerge

} // namespace korvel
