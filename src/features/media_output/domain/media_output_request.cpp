/*
 * Checks media output requests, converts them to and from versioned JSON, and builds ffmpeg
 * argument lists that cut streams and retime subtitles. Requests are validated both before writing
 * and after reading, so an invalid one crosses in neither direction. Time spans are half-open
 * microsecond ranges whose constructors reject bad bounds, which lets the code that subtracts them
 * rely on start < end. Nothing here runs ffmpeg; the methods return arguments or throw.
 */
#include "features/media_output/domain/media_output_request.h"

#include "features/download_model/domain/entities/domain_errors.h"
#include "core/utils/json_fields.h"

#include <QRegularExpression>
#include <algorithm>

namespace korvel {
namespace {
// 2^53 - 1: integers up to this size are exact in a double. Subtitle windows and their output
// times are held to it.
constexpr qint64 kMaxSafeInteger = 9007199254740991;

void checkVersion(int version)
{
    if (version < 1 || version > 6)
        throw FormatError(QStringLiteral("Unsupported media handoff version"));
}

// Lists the complete field set of a version: 12 keys in version 1, 14 from version 2 on. It must
// stay in step with what toJson writes, because fromJson accepts no other set.
QStringList requestKeys(int version)
{
    QStringList keys{QStringLiteral("container"), QStringLiteral("audioOnly"), QStringLiteral("playbackProfile")};
    if (version >= 2)
        keys << QStringLiteral("playbackTarget");
    keys << QStringLiteral("videoCodec") << QStringLiteral("audioCodec") << QStringLiteral("videoCrf")
         << QStringLiteral("videoHeight") << QStringLiteral("audioBitrateKbps") << QStringLiteral("audioSampleRate")
         << QStringLiteral("chapters") << QStringLiteral("cover");
    if (version >= 2)
        keys << QStringLiteral("coverSidecar");
    keys << QStringLiteral("subtitleDelivery");
    return keys;
}

// Equal counts plus the presence of each listed key rule out extra fields, as the list has no
// duplicates. An unset optional must therefore be present as null, not left out.
bool hasExactKeys(const Json& json, const QStringList& keys)
{
    if (!json.is_object() || json.size() != size_t(keys.size()))
        return false;
    return std::all_of(keys.begin(), keys.end(), [&](const QString& k) { return json.contains(k.toStdString()); });
}

Json nullable(const std::optional<QString>& v) { return v ? Json(v->toStdString()) : Json(nullptr); }
Json nullable(const std::optional<qint64>& v) { return v ? Json(*v) : Json(nullptr); }

// Checks the shape only; the order and limits of the two values are left to the constructor of the
// range or window built from them.
std::pair<qint64, qint64> readSpan(const Json& json, const char* message)
{
    if (!json.is_object() || json.size() != 2 || !json.contains("startUs") || !json.contains("endUs"))
        throw FormatError(QString::fromLatin1(message));
    const auto start = JsonFields::integerValue(json["startUs"]);
    const auto end = JsonFields::integerValue(json["endUs"]);
    if (!start || !end)
        throw FormatError(QString::fromLatin1(message));
    return {*start, *end};
}

Json spanJson(qint64 start, qint64 end)
{
    Json json = Json::object();
    json["startUs"] = start;
    json["endUs"] = end;
    return json;
}

// Wraps a bitstream filter in a command that converts the first subtitle stream. -copyts keeps the
// input's timestamps, so the times in the filter are on the source's clock, and -n makes ffmpeg
// refuse to overwrite an existing output.
QStringList subtitleStep(const QString& input, const QString& output, const QString& format, const QString& filter)
{
    if (input.isEmpty() || output.isEmpty() || input == output)
        throw ArgumentError(QStringLiteral("Subtitle transformation requires distinct files"));
    // The chosen name is passed both as encoder (-c:s) and as muxer (-f), so it has to be valid as
    // both. That is why "vtt" becomes "webvtt".
    QString codec;
    if (format == QStringLiteral("srt"))
        codec = QStringLiteral("srt");
    else if (format == QStringLiteral("vtt"))
        codec = QStringLiteral("webvtt");
    else if (format == QStringLiteral("ass"))
        codec = QStringLiteral("ass");
    else
        throw ArgumentError(QStringLiteral("Unsupported subtitle format"), QStringLiteral("format"), format);
    return {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-n"),
            QStringLiteral("-copyts"), QStringLiteral("-i"), input, QStringLiteral("-map"), QStringLiteral("0:s:0"),
            QStringLiteral("-c:s"), codec, QStringLiteral("-bsf:s"), filter, QStringLiteral("-f"), codec, output};
}
} // namespace

QString toString(MediaSubtitleDelivery value)
{
    return value == MediaSubtitleDelivery::sidecar ? QStringLiteral("sidecar") : QStringLiteral("embedded");
}

// Formats with integers alone, so no microsecond is lost to rounding: 1234 gives "0.001234" and
// -1500000 gives "-1.500000".
QString secondsText(qint64 us)
{
    const QString sign = us < 0 ? QStringLiteral("-") : QString();
    // Negating the lowest qint64 would overflow, so one is added before the negation and again
    // after it, in unsigned arithmetic.
    const quint64 magnitude = us < 0 ? quint64(-(us + 1)) + 1 : quint64(us);
    return sign + QString::number(magnitude / 1000000) + QLatin1Char('.')
        + QStringLiteral("%1").arg(magnitude % 1000000, 6, 10, QLatin1Char('0'));
}

void MediaOutputRequest::check() const
{
    // \z matches only at the very end, whereas $ would also accept a name followed by a newline.
    static const QRegularExpression name(QStringLiteral("^[a-z0-9]+\\z"));
    // A playback profile without a target needs mp4 with video. Audio-only output excludes a
    // target and the video settings, so together the two rules also refuse audio-only with a
    // playback profile.
    const bool ok = name.match(container).hasMatch()
        && (!playbackProfile || playbackTarget || (container == QStringLiteral("mp4") && !audioOnly))
        && (!audioOnly || (!playbackTarget && !videoCodec && !videoCrf && !videoHeight))
        && (!videoHeight || *videoHeight >= 1) && (!audioBitrateKbps || *audioBitrateKbps >= 1)
        && (!audioSampleRate || *audioSampleRate >= 1) && (!videoCrf || (*videoCrf >= 0 && *videoCrf <= 63));
    if (!ok)
        throw FormatError(QStringLiteral("Invalid output request"));
}

Json MediaOutputRequest::toJson(int version) const
{
    check();
    checkVersion(version);
    // Version 1 has no field for these two, so writing it would silently lose them. At their unset
    // values a version 1 document is complete.
    if (version == 1 && (playbackTarget || coverSidecar))
        throw FormatError(QStringLiteral("Output intent cannot be downgraded"));
    Json json = Json::object();
    json["container"] = container.toStdString();
    json["audioOnly"] = audioOnly;
    json["playbackProfile"] = playbackProfile;
    if (version >= 2)
        json["playbackTarget"] = playbackTarget ? Json(toString(*playbackTarget).toStdString()) : Json(nullptr);
    json["videoCodec"] = nullable(videoCodec);
    json["audioCodec"] = nullable(audioCodec);
    json["videoCrf"] = nullable(videoCrf);
    json["videoHeight"] = nullable(videoHeight);
    json["audioBitrateKbps"] = nullable(audioBitrateKbps);
    json["audioSampleRate"] = nullable(audioSampleRate);
    json["chapters"] = chapters;
    json["cover"] = cover;
    if (version >= 2)
        json["coverSidecar"] = coverSidecar;
    json["subtitleDelivery"] = toString(subtitleDelivery).toStdString();
    return json;
}

// Rejects a wrong field set before reading any value. For version 1 the playback target and cover
// sidecar keep their defaults.
MediaOutputRequest MediaOutputRequest::fromJson(const Json& json, int version)
{
    checkVersion(version);
    if (!hasExactKeys(json, requestKeys(version)))
        throw FormatError(QStringLiteral("Missing or unknown media handoff field"));
    MediaOutputRequest request;
    request.container = JsonFields::requiredText(json, "container");
    request.audioOnly = JsonFields::requiredBool(json, "audioOnly");
    request.playbackProfile = JsonFields::requiredBool(json, "playbackProfile");
    if (version >= 2) {
        if (const auto name = JsonFields::optionalText(json, "playbackTarget")) {
            request.playbackTarget = playbackPlatformTargetFromString(*name);
            if (!request.playbackTarget)
                throw ArgumentError(QStringLiteral("Unknown playback target"), QStringLiteral("playbackTarget"), *name);
        }
        request.coverSidecar = JsonFields::requiredBool(json, "coverSidecar");
    }
    request.videoCodec = JsonFields::optionalText(json, "videoCodec");
    request.audioCodec = JsonFields::optionalText(json, "audioCodec");
    request.videoCrf = JsonFields::optionalInteger(json, "videoCrf");
    request.videoHeight = JsonFields::optionalInteger(json, "videoHeight");
    request.audioBitrateKbps = JsonFields::optionalInteger(json, "audioBitrateKbps");
    request.audioSampleRate = JsonFields::optionalInteger(json, "audioSampleRate");
    request.chapters = JsonFields::requiredBool(json, "chapters");
    request.cover = JsonFields::requiredBool(json, "cover");
    const QString delivery = JsonFields::requiredText(json, "subtitleDelivery");
    // "embedded" assigns nothing and so relies on the field's default; any other text throws.
    if (delivery == QStringLiteral("sidecar"))
        request.subtitleDelivery = MediaSubtitleDelivery::sidecar;
    else if (delivery != QStringLiteral("embedded"))
        throw ArgumentError(QStringLiteral("Unknown subtitle delivery"), QStringLiteral("subtitleDelivery"), delivery);
    // Combinations of fields can be judged only once all of them are read.
    request.check();
    return request;
}

MediaContentRange::MediaContentRange(qint64 start, qint64 end)
    : startUs(start)
    , endUs(end)
{
    if (start < 0 || start >= end)
        throw FormatError(QStringLiteral("Invalid content range"));
}

Json MediaContentRange::toJson() const { return spanJson(startUs, endUs); }

MediaContentRange MediaContentRange::fromJson(const Json& json)
{
    const auto [start, end] = readSpan(json, "Invalid content range fields");
    return {start, end};
}

// Returns the parts of the selection, or of the whole duration, that the cuts leave, in ascending
// order. Cuts may overlap and come in any order. With duration 10 and cuts 2-4, 3-6 and 8-12 it
// keeps 0-2 and 6-8.
QList<MediaContentRange> MediaContentRange::retained(qint64 duration, const QList<MediaContentRange>& cuts,
                                                     const std::optional<MediaContentRange>& selection)
{
    if (duration < 1 || cuts.size() > 1024)
        throw FormatError(QStringLiteral("Invalid edit duration or interval count"));
    const qint64 start = selection ? selection->startUs : 0;
    // A selection may run past the end of the media and is shortened to it; one that starts there
    // or later leaves nothing and throws below.
    const qint64 end = std::clamp<qint64>(selection ? selection->endUs : duration, 0, duration);
    if (start >= end)
        throw FormatError(QStringLiteral("Empty content selection"));
    QList<MediaContentRange> sorted = cuts;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const MediaContentRange& a, const MediaContentRange& b) { return a.startUs < b.startUs; });
    QList<MediaContentRange> kept;
    qint64 cursor = start;
    for (const MediaContentRange& cut : sorted) {
        // Skips cuts already covered by earlier ones or lying outside the selection. What remains
        // starts before the end, so the range appended next is never empty or too long.
        if (cursor >= cut.endUs || cut.startUs >= end)
            continue;
        if (cursor < cut.startUs)
            kept.append({cursor, cut.startUs});
        // The cursor never moves back, and it stops at the end when a cut reaches beyond it.
        cursor = std::clamp(cut.endUs, cursor, end);
        if (cursor >= end)
            break;
    }
    if (cursor < end)
        kept.append({cursor, end});
    if (kept.isEmpty())
        throw FormatError(QStringLiteral("Content edits remove the entire selection"));
    return kept;
}

// Builds a stream copy of this range from distinct, non-negative stream indexes. With keep set,
// packets stay on the source's timeline; otherwise the output is shifted to begin at zero. The
// range 5 s to 12 s gives -ss 5.000000 and -t 7.000000.
QStringList MediaContentRange::arguments(const QString& input, const QString& output, const QList<int>& streams,
                                         bool keep) const
{
    QList<int> seen;
    for (const int index : streams) {
        if (index < 0 || seen.contains(index))
            throw ArgumentError(QStringLiteral("Invalid stream-copy edit"));
        seen << index;
    }
    if (input == output || streams.isEmpty())
        throw ArgumentError(QStringLiteral("Invalid stream-copy edit"));
    const QString length = secondsText(endUs - startUs);
    QStringList args{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-n")};
    if (keep)
        args << QStringLiteral("-copyts");
    args << QStringLiteral("-ss") << secondsText(startUs);
    // The position of -t matters to ffmpeg: before -i it limits what is read from the input, after
    // -i it limits the output's length.
    if (keep)
        args << QStringLiteral("-t") << length;
    args << QStringLiteral("-i") << input;
    if (!keep)
        args << QStringLiteral("-t") << length;
    for (const int index : streams)
        args << QStringLiteral("-map") << QStringLiteral("0:") + QString::number(index);
    args << QStringLiteral("-map_metadata") << QStringLiteral("-1") << QStringLiteral("-map_chapters")
         << QStringLiteral("-1") << QStringLiteral("-c") << QStringLiteral("copy") << QStringLiteral("-avoid_negative_ts")
         << (keep ? QStringLiteral("disabled") : QStringLiteral("make_zero")) << output;
    return args;
}

MediaSubtitleWindow::MediaSubtitleWindow(qint64 start, qint64 end)
    : startUs(start)
    , endUs(end)
{
    if (start < 0 || start >= end || end > kMaxSafeInteger)
        throw FormatError(QStringLiteral("Invalid subtitle window"));
}

Json MediaSubtitleWindow::toJson() const { return spanJson(startUs, endUs); }

MediaSubtitleWindow MediaSubtitleWindow::fromJson(const Json& json)
{
    const auto [start, end] = readSpan(json, "Invalid subtitle window fields");
    return {start, end};
}

// Cuts one window out of the subtitles and moves its start to zero. For the window 10-20 s, a cue
// at 8-12 s gets start max(8 - 10, 0) = 0 and duration 12 - 10 = 2.
QStringList MediaSubtitleWindow::arguments(const QString& input, const QString& output, const QString& format) const
{
    const QString s = secondsText(startUs);
    const QString e = secondsText(endUs);
    // The noise filter is used just for its drop expression; amount=0 leaves the payload
    // unaltered. It runs before setts because it tests source times. Cues that merely touch either
    // edge are dropped, and dividing by the time base turns seconds into ticks. The quotes keep
    // commas inside expressions from splitting the filter chain.
    const QString filter = QStringLiteral("noise=amount=0:drop='lte(pts+duration,") + s + QStringLiteral("/tb)+gte(pts,")
        + e + QStringLiteral("/tb)',setts=pts='max(PTS-") + s + QStringLiteral("/TB,0)':dts='max(DTS-") + s
        + QStringLiteral("/TB,0)':duration='min(PTS+DURATION,") + e + QStringLiteral("/TB)-max(PTS,") + s
        + QStringLiteral("/TB)'");
    return subtitleStep(input, output, format, filter);
}

// Maps several source windows onto one output timeline in a single pass. With 0-10 s placed at 0
// and 20-30 s placed at 10, a cue at 8-22 s starts at 8 and ends at 22 - 20 + 10 = 12, so it stays
// one cue of 4 s.
QStringList MediaSubtitleWindow::piecewiseArguments(const QString& input, const QString& output,
                                                    const QList<SubtitleTimelineEntry>& timeline, const QString& format)
{
    if (timeline.isEmpty() || timeline.size() > 32)
        throw ArgumentError(QStringLiteral("Unsupported subtitle timeline size"));
    qint64 sourceEnd = 0;
    qint64 outputEnd = 0;
    for (const SubtitleTimelineEntry& entry : timeline) {
        // Entries must ascend in both source and output time, which the nested expressions below
        // depend on. Gaps and touching edges are allowed, and a negative output start fails
        // against the initial zero.
        if (entry.window.startUs < sourceEnd || entry.outputStartUs < outputEnd)
            throw ArgumentError(QStringLiteral("Overlapping subtitle timeline"));
        sourceEnd = entry.window.endUs;
        const qint64 length = entry.window.endUs - entry.window.startUs;
        // Compared by subtraction so that the sum below cannot overflow.
        if (entry.outputStartUs > kMaxSafeInteger - length)
            throw ArgumentError(QStringLiteral("Invalid timeline"));
        outputEnd = entry.outputStartUs + length;
    }
    // Each product is 1 when the cue overlaps that window, so the sum acts as an "or" and a cue is
    // dropped only if it overlaps none.
    QStringList keep;
    for (const SubtitleTimelineEntry& entry : timeline)
        keep << QStringLiteral("gt(pts+duration,") + secondsText(entry.window.startUs) + QStringLiteral("/tb)*lt(pts,")
                + secondsText(entry.window.endUs) + QStringLiteral("/tb)");
    // Wraps from the last entry to the first, leaving the earliest window outermost. A time thus
    // takes the first window it lies before the end of, and one in a gap snaps to the next
    // window's output start. Times past all windows map to the output end.
    const auto timeMap = [&](const QString& x) {
        QString map = secondsText(outputEnd) + QStringLiteral("/TB");
        for (auto it = timeline.crbegin(); it != timeline.crend(); ++it)
            map = QStringLiteral("if(lt(") + x + QLatin1Char(',') + secondsText(it->window.endUs) + QStringLiteral("/TB),max(")
                + x + QLatin1Char('-') + secondsText(it->window.startUs) + QStringLiteral("/TB,0)+")
                + secondsText(it->outputStartUs) + QStringLiteral("/TB,") + map + QLatin1Char(')');
        return map;
    };
    // Wraps in forward order, so the last window that starts before the cue's end decides, and the
    // end is capped at that window's end. The innermost 0 applies only to cues ending by the first
    // window's start, which the drop expression has removed.
    QString endMap = QStringLiteral("0");
    for (const SubtitleTimelineEntry& entry : timeline)
        endMap = QStringLiteral("if(gt(PTS+DURATION,") + secondsText(entry.window.startUs)
            + QStringLiteral("/TB),min(PTS+DURATION,") + secondsText(entry.window.endUs) + QStringLiteral("/TB)-")
            + secondsText(entry.window.startUs) + QStringLiteral("/TB+") + secondsText(entry.outputStartUs)
            + QStringLiteral("/TB,") + endMap + QLatin1Char(')');
    const QString pts = timeMap(QStringLiteral("PTS"));
    // setts takes a duration, not an end time, so the mapped start is subtracted from the mapped
    // end.
    const QString filter = QStringLiteral("noise=amount=0:drop='not(") + keep.join(QLatin1Char('+'))
        + QStringLiteral(")',setts=pts='") + pts + QStringLiteral("':dts='") + timeMap(QStringLiteral("DTS"))
        + QStringLiteral("':duration='") + endMap + QStringLiteral("-(") + pts + QStringLiteral(")'");
    return subtitleStep(input, output, format, filter);
}

} // namespace korvel
