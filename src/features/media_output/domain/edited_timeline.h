#pragma once

#include "core/utils/json.h"
#include "features/media_output/domain/media_output_request.h"
#include "features/media_output/domain/media_probe.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace korvel {

// Seconds as whole microseconds, halves away from zero.
qint64 toMicroseconds(double seconds);

// Where the cuts of a stream-copy segment edit may fall: the keyframes (or,
// without video, the packets) of one source stream.
namespace EditBoundaries {

QStringList probeArguments(const MediaOutputStream& stream, const QString& path);
// From the lookup's JSON output: 0, D and every usable offset strictly between,
// ascending. Throws StateError or JsonFieldTypeError.
QList<qint64> fromProbe(const Json& output, bool video, qint64 durationUs);

struct Snapped {
    QList<MediaContentRange> cuts;
    std::optional<MediaContentRange> selection;
};
// Widens every cut and the selection outward to boundaries, so no cut
// shrinks. Throws FormatError "Invalid content range".
Snapped snap(const QList<qint64>& boundaries, qint64 durationUs, const QList<MediaContentRange>& cuts,
             const std::optional<MediaContentRange>& selection);

} // namespace EditBoundaries

// Moves subtitles and chapters from the source timeline onto an edited file's.
namespace EditedTimeline {

// One entry per retained span of a segment edit, from the probes of the
// source, the edited file and each part. Instants that fall before the
// edited file's start are not in it: such an entry begins where the file
// does. Throws StateError "Edited timeline origin is unreadable" or
// FormatError "Invalid subtitle window".
QList<SubtitleTimelineEntry> subtitleTimeline(const QList<MediaContentRange>& spans,
                                              const MediaOutputSource& source,
                                              const MediaOutputSource& edited,
                                              const QList<MediaOutputSource>& parts);

// The span of the source a trimmed file shows (trim), or the whole edited
// file when a segment edit is split by chapters; none otherwise.
std::optional<MediaSubtitleWindow> contentWindow(bool trimTimeline, bool segmentTimeline, bool split,
                                                 const QString& editedPath,
                                                 const QList<MediaContentRange>& spans,
                                                 const MediaOutputSource& source,
                                                 const MediaOutputSource& edited);

QList<MediaOutputChapter> chapters(const QList<MediaOutputChapter>& chapters,
                                   const QList<SubtitleTimelineEntry>& timeline,
                                   const std::optional<MediaSubtitleWindow>& contentWindow,
                                   const QList<MediaContentRange>& spans);

} // namespace EditedTimeline

} // namespace korvel
