/*
 * Works out where the cuts of an edit can fall and moves subtitles and chapters onto the edited
 * file's clock. A lookup run with probeArguments is read by fromProbe into a sorted list of
 * boundaries, and snap widens the wanted ranges to them. After the edit, subtitleTimeline or
 * contentWindow relates source time to output time, and chapters applies that result. Ranges and
 * windows are whole microseconds, while probe times and chapters are seconds as doubles.
 */
#include "features/media_output/domain/edited_timeline.h"

#include "core/utils/json_fields.h"
#include "features/media_output/domain/media_output_errors.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <set>

namespace korvel {
namespace {

// Reads a time given as a JSON string or as a bare number. "N/A" and null give none, but "inf" and
// "nan" do parse, so callers still have to test for a finite value.
std::optional<double> realOf(const Json& value) {
    const QString text = value.is_string() ? jsonString(value) : QString::fromStdString(value.dump());
    bool ok = false;
    const double real = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return real;
}

bool finite(const std::optional<double>& value) {
    return value && std::isfinite(*value);
}

// Needs an ascending list that is not empty. With boundaries at 0, 2 and 5 s, the range 2.5 to 3 s
// becomes 2 to 5 s.
MediaContentRange snapped(const QList<qint64>& b, qint64 start, qint64 end, qint64 duration) {
    const qint64 clampedEnd = std::clamp<qint64>(end, 0, duration);
    // upper_bound finds the first boundary after the start, so the one before it is at or below
    // the start; a start exactly on a boundary stays there.
    const auto above = std::upper_bound(b.begin(), b.end(), start);
    const qint64 from = above == b.begin() ? b.first() : *std::prev(above);
    const auto atOrAbove = std::lower_bound(b.begin(), b.end(), clampedEnd);
    const qint64 to = atOrAbove == b.end() ? b.last() : *atOrAbove;
    return {from, to};
}

} // namespace

qint64 toMicroseconds(double seconds) {
    return std::llround(seconds * 1'000'000.0);
}

QStringList EditBoundaries::probeArguments(const MediaOutputStream& stream, const QString& path) {
    const bool video = stream.codecType == QStringLiteral("video");
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                          QString::number(stream.index)};
    // Skipping all but keyframes while decoding leaves a frame list that holds only places where a
    // stream copy can begin.
    if (video)
        arguments << QStringLiteral("-skip_frame") << QStringLiteral("nokey")
                  << QStringLiteral("-show_frames");
    else
        arguments << QStringLiteral("-show_packets");
    // The entries asked for here are the ones fromProbe reads, so both have to change together.
    arguments << QStringLiteral("-show_format") << QStringLiteral("-show_entries")
              << (video ? QStringLiteral("frame=best_effort_timestamp_time:format=start_time")
                        : QStringLiteral("packet=pts_time:format=start_time"))
              << QStringLiteral("-of") << QStringLiteral("json") << path;
    return arguments;
}

QList<qint64> EditBoundaries::fromProbe(const Json& output, bool video, qint64 durationUs) {
    if (!output.is_object())
        throw JsonFieldTypeError(QStringLiteral("Boundary lookup answered no JSON object"));
    // Timestamps count from the container's start time, which need not be zero. With a start of
    // 1.4 s, a keyframe at 3.4 s lies 2,000,000 µs into the content. A missing or unreadable start
    // counts as 0.
    double origin = 0;
    if (output.contains("format") && output["format"].is_object() &&
        output["format"].contains("start_time")) {
        if (const std::optional<double> start = realOf(output["format"]["start_time"]))
            origin = *start;
    }
    if (!std::isfinite(origin))
        throw StateError(QStringLiteral("Content boundary offset is not finite"));
    const char* listKey = video ? "frames" : "packets";
    const char* timeKey = video ? "best_effort_timestamp_time" : "pts_time";
    const Json entries = output.contains(listKey) ? output[listKey] : Json::array();
    if (!entries.is_array())
        throw JsonFieldTypeError(QStringLiteral("Boundary lookup entries are not a list"));
    // The set sorts the offsets and drops duplicates, which the binary searches in snapped rely
    // on. Both ends of the content are in it from the outset.
    std::set<qint64> offsets{0, durationUs};
    bool usable = false;
    for (const Json& entry : entries) {
        const std::optional<double> time =
            entry.is_object() && entry.contains(timeKey) ? realOf(entry[timeKey]) : std::nullopt;
        if (!finite(time))
            continue;
        // Any readable time counts, even one outside the range, so a video whose only keyframe is
        // at its start still gives 0 and the duration. With no readable time at all, the lookup
        // fails below, as otherwise each cut would widen to the whole file.
        usable = true;
        const qint64 offset = toMicroseconds(*time - origin);
        if (offset > 0 && offset < durationUs)
            offsets.insert(offset);
    }
    if (!usable)
        throw StateError(QStringLiteral("Content edit boundaries are unavailable"));
    return QList<qint64>(offsets.begin(), offsets.end());
}

EditBoundaries::Snapped EditBoundaries::snap(const QList<qint64>& b, qint64 duration,
                                             const QList<MediaContentRange>& cuts,
                                             const std::optional<MediaContentRange>& selection) {
    Snapped result;
    for (const MediaContentRange& cut : cuts) {
        if (cut.startUs >= duration)
            continue;
        const MediaContentRange wide = snapped(b, cut.startUs, cut.endUs, duration);
        // Neighbouring cuts can widen to the same range and are not merged: with boundaries at 0,
        // 5 and 10 s, cuts of 1 to 2 s and 3 to 4 s both become 0 to 5 s. A cut left empty is
        // dropped, whereas an empty selection is an error.
        if (wide.startUs < wide.endUs)
            result.cuts << wide;
    }
    if (selection) {
        const MediaContentRange wide = snapped(b, selection->startUs, selection->endUs, duration);
        if (wide.startUs >= wide.endUs)
            throw FormatError(QStringLiteral("Invalid content range"));
        result.selection = wide;
    }
    return result;
}

QList<SubtitleTimelineEntry> EditedTimeline::subtitleTimeline(const QList<MediaContentRange>& spans,
                                                              const MediaOutputSource& source,
                                                              const MediaOutputSource& edited,
                                                              const QList<MediaOutputSource>& parts) {
    if (!finite(source.startTime) || !finite(edited.startTime))
        throw StateError(QStringLiteral("Edited timeline origin is unreadable"));
    const double sourceStart = *source.startTime;
    const double editedStart = *edited.startTime;
    QList<SubtitleTimelineEntry> timeline;
    double placed = 0;
    // Spans and parts are paired by index, and the shorter list ends the loop.
    for (qsizetype i = 0; i < spans.size() && i < parts.size(); ++i) {
        const MediaOutputSource& part = parts[i];
        const double length = part.playedDuration().value_or(0);
        // How far into the source the part's own content starts. The window is then limited to
        // what both the span and the part cover.
        const qint64 offset = std::max<qint64>(toMicroseconds(part.startTime.value_or(0) - sourceStart), 0);
        qint64 windowStart = std::max(spans[i].startUs, offset);
        const qint64 windowEnd = std::min(spans[i].endUs, offset + toMicroseconds(length));
        // Later parts start where the lengths before them end. For spans 10 to 20 s and 30 to 40
        // s, each cut exactly and with the source and edited file starting at 0, the second entry
        // begins at 10 s in the output.
        const qint64 base = parts.size() == 1 ? 0 : toMicroseconds(placed - editedStart);
        qint64 outputStart = base + windowStart - offset;
        // Advances before the entry can be skipped, because a dropped part still takes up its time
        // in the output.
        placed += length;
        if (outputStart < 0) {
            // An output start of -0.5 s moves the window's start 0.5 s later and the output start
            // to 0, so the cues that remain keep their timing.
            windowStart -= outputStart;
            outputStart = 0;
            if (windowStart >= windowEnd)
                continue;
        }
        timeline.append({outputStart, MediaSubtitleWindow(windowStart, windowEnd)});
    }
    return timeline;
}

std::optional<MediaSubtitleWindow> EditedTimeline::contentWindow(bool trimTimeline, bool segmentTimeline,
                                                                 bool split, const QString& editedPath,
                                                                 const QList<MediaContentRange>& spans,
                                                                 const MediaOutputSource& source,
                                                                 const MediaOutputSource& edited) {
    static const QStringList windowed{QStringLiteral("mp4"), QStringLiteral("mkv"), QStringLiteral("webm"),
                                      QStringLiteral("mka")};
    if (trimTimeline && !spans.isEmpty()) {
        if (!windowed.contains(QFileInfo(editedPath).suffix().toLower()) || !finite(source.startTime) ||
            !finite(edited.startTime))
            return std::nullopt;
        // The source instant at which the trimmed file begins. If it starts 8 s after the source
        // and the span is 10 to 20 s, the window is 8 to 20 s. A start at or beyond the span's end
        // leaves nothing to show.
        const qint64 shift = std::max<qint64>(toMicroseconds(*edited.startTime - *source.startTime), 0);
        if (shift >= spans.first().endUs)
            return std::nullopt;
        return MediaSubtitleWindow(shift, spans.first().endUs);
    }
    if (segmentTimeline && split) {
        const std::optional<double> length = edited.presentationDuration();
        if (!length)
            return std::nullopt;
        return MediaSubtitleWindow(0, toMicroseconds(*length));
    }
    return std::nullopt;
}

QList<MediaOutputChapter> EditedTimeline::chapters(const QList<MediaOutputChapter>& chapters,
                                                   const QList<SubtitleTimelineEntry>& timeline,
                                                   const std::optional<MediaSubtitleWindow>& contentWindow,
                                                   const QList<MediaContentRange>& spans) {
    QList<MediaOutputChapter> mapped;
    if (!timeline.isEmpty()) {
        for (const MediaOutputChapter& chapter : chapters) {
            std::optional<double> start;
            std::optional<double> end;
            // The first overlapping window sets the start and the last one the end, so a chapter
            // across a cut stays one chapter. With windows 0 to 10 s and 20 to 30 s placed at 0
            // and 10 s, a chapter of 5 to 25 s becomes 5 to 15 s. Entries have to be in output
            // order.
            for (const SubtitleTimelineEntry& entry : timeline) {
                const double ws = entry.window.startUs / 1e6;
                const double we = entry.window.endUs / 1e6;
                const double os = entry.outputStartUs / 1e6;
                const double cs = std::clamp(chapter.start, ws, we);
                const double ce = std::clamp(chapter.end, ws, we);
                if (cs >= ce)
                    continue;
                if (!start)
                    start = cs - ws + os;
                end = ce - ws + os;
            }
            if (start && end && *start < *end)
                mapped.append({*start, *end, chapter.title});
        }
        return mapped;
    }
    if (!contentWindow || spans.isEmpty())
        return mapped;
    const double b = spans.first().endUs / 1e6;
    const double origin = contentWindow->startUs / 1e6;
    // Chapters are limited to the wanted span but counted from the window's start. With a window
    // from 8 s and a span of 10 to 20 s, a chapter of 5 to 15 s becomes 2 to 7 s. std::clamp needs
    // the window to start no later than the span ends.
    const double lo = std::clamp(spans.first().startUs / 1e6, origin, b);
    for (const MediaOutputChapter& chapter : chapters) {
        const double cs = std::clamp(chapter.start, lo, b);
        const double ce = std::clamp(chapter.end, lo, b);
        if (cs < ce)
            mapped.append({cs - origin, ce - origin, chapter.title});
    }
    return mapped;
}

} // namespace korvel
