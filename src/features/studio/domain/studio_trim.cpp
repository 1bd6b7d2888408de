/*
 * Turns the marks and cuts of the trim tool into a conversion config, and edits the options behind
 * them. The editing functions take the options by value and return the changed copy, so they share
 * no state. With cuts in cut mode, buildConfig inverts the cuts into kept ranges over the total
 * length and encodes those through one filter graph; otherwise it sets a single trim range on the
 * config. New cuts pass through mergeRanges, because the length arithmetic relies on separate
 * ranges.
 */
#include "features/studio/domain/studio_trim.h"

#include "features/studio/domain/studio_outputs.h"
#include "features/studio/domain/studio_sound_out.h"

#include <algorithm>

namespace korvel {

namespace {

QList<MsRange> sortedByStart(QList<MsRange> ranges) {
    std::stable_sort(ranges.begin(), ranges.end(), [](const MsRange& a, const MsRange& b) { return a.start < b.start; });
    return ranges;
}

// Walks sorted ranges, joining each into the last kept one it overlaps or touches.
QList<MsRange> joinSorted(const QList<MsRange>& sorted) {
    QList<MsRange> out;
    for (const MsRange& r : sorted) {
        if (r.isEmpty())
            continue;
        // Touching counts as overlapping: 0-500 and 500-900 become 0-900. The max matters when a
        // range lies inside the kept one: 100-300 after 0-900 must not pull the end back to 300.
        if (!out.isEmpty() && r.start <= out.back().end)
            out.back().end = std::max(out.back().end, r.end);
        else
            out.append(r);
    }
    return out;
}

QString seconds(qint64 ms) {
    // The sign is taken apart first because integer division loses it below one second: -500 /
    // 1000 is 0, yet the result must read -0.500. The padding to three digits turns 61005 into
    // 61.005, not 61.5.
    const QString sign = ms < 0 ? QStringLiteral("-") : QString();
    const qint64 m = ms < 0 ? -ms : ms;
    return sign + QStringLiteral("%1.%2").arg(m / 1000).arg(m % 1000, 3, 10, QLatin1Char('0'));
}

// An input without a probe result gives false here, so callers treat it as having a picture.
bool probedWithoutVideo(const StudioInput& input) { return input.mediaInfo && !input.mediaInfo->hasVideo; }

// Sound that a container of its own cannot name (an .aiff's PCM) goes into wav,
// since mp4's family has no tag for it.
OutputFormat audioFormatFor(const StudioInput& input) {
    if (const std::optional<OutputFormat> same = StudioSoundOut::sameFormat(input))
        return *same;
    // Without a probe or a codec name this is empty and falls through to m4a; a name such as
    // pcm_s16le leads to wav.
    const QString codec = input.mediaInfo ? input.mediaInfo->audioCodec.value_or(QString()).toLower() : QString();
    return codec.startsWith(u"pcm_") ? OutputFormat::wav : OutputFormat::m4a;
}

} // namespace

QList<MsRange> StudioTrim::mergeRanges(const QList<MsRange>& ranges) { return joinSorted(sortedByStart(ranges)); }

QList<MsRange> StudioTrim::keptIntervals(const QList<MsRange>& cuts, qint64 totalMs) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow. A
    // cut wholly past the total collapses to an empty range, which mergeRanges then drops.
    QList<MsRange> clamped;
    for (const MsRange& c : cuts)
        clamped.append({std::clamp<qint64>(c.start, 0, std::max<qint64>(totalMs, 0)),
                        std::clamp<qint64>(c.end, 0, std::max<qint64>(totalMs, 0))});
    QList<MsRange> kept;
    // The cursor is the end of the last cut, and each gap before the next cut is kept. With a
    // total of 10000, cuts 2000-3000 and 5000-6000 leave 0-2000, 3000-5000 and 6000-10000. It can
    // simply jump to c.end because merged cuts only move forward.
    qint64 cursor = 0;
    for (const MsRange& c : mergeRanges(clamped)) {
        if (c.start > cursor)
            kept.append({cursor, c.start});
        cursor = c.end;
    }
    if (cursor < totalMs)
        kept.append({cursor, totalMs});
    return kept;
}

// One range 0-1500 with picture only gives
// [0:v]trim=start=0.000:end=1.500,setpts=PTS-STARTPTS[v0];[v0]concat=n=1:v=1:a=0[outv]. The names
// outv and outa must match those keptRangesConfig maps.
QString StudioTrim::cutFilter(const QList<MsRange>& ranges, bool audio, bool video) {
    QString graph;
    QString inputs;
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        const QString s = seconds(ranges[i].start);
        const QString e = seconds(ranges[i].end);
        if (video) {
            // A trimmed piece keeps its old timestamps, so they are shifted to start at zero as
            // concat expects.
            graph += QStringLiteral("[0:v]trim=start=%1:end=%2,setpts=PTS-STARTPTS[v%3];").arg(s, e).arg(i);
            inputs += QStringLiteral("[v%1]").arg(i);
        }
        if (audio) {
            graph += QStringLiteral("[0:a]atrim=start=%1:end=%2,asetpts=PTS-STARTPTS[a%3];").arg(s, e).arg(i);
            // Added right after the same range's picture label, since concat reads its inputs
            // segment by segment: v0, a0, v1, a1.
            inputs += QStringLiteral("[a%1]").arg(i);
        }
    }
    graph += inputs + QStringLiteral("concat=n=%1:v=%2:a=%3").arg(ranges.size()).arg(video ? 1 : 0).arg(audio ? 1 : 0);
    if (video)
        graph += QStringLiteral("[outv]");
    if (audio)
        graph += QStringLiteral("[outa]");
    return graph;
}

qint64 StudioTrim::remainingMs(const QList<MsRange>& cuts, qint64 durationMs) {
    const qint64 d = std::max<qint64>(durationMs, 0);
    // Lengths are summed without looking for overlaps, so the cuts must be separate, as
    // TrimOptions keeps them: 10000 less 2000-3000 and 5000-6000 leaves 8000.
    qint64 removed = 0;
    for (const MsRange& c : cuts)
        removed += std::clamp<qint64>(c.end - c.start, 0, d);
    return std::clamp<qint64>(d - removed, 0, d);
}

qint64 StudioTrim::cutTotalMs(const TrimOptions& options, const StudioInput& input) {
    const qint64 d = input.durationMs();
    return d > 0 ? d : options.endMs;
}

// The mode and the seek fields carry over from the previous input.
TrimOptions StudioTrim::withNewInput(TrimOptions options, qint64 durationMs) {
    options.startMs = 0;
    options.endMs = std::max<qint64>(durationMs, 0);
    options.cuts.clear();
    return options;
}

TrimOptions StudioTrim::withStart(TrimOptions options, qint64 ms, qint64 durationMs) {
    const qint64 d = std::max<qint64>(durationMs, 0);
    options.startMs = std::clamp<qint64>(ms, 0, d);
    // The mark being set wins and the other gives way: start 5000 with end 5100 pushes the end to
    // 5200. Near the end of the input the clamp wins, so start 9900 of 10000 leaves a range of
    // only 100.
    if (options.endMs - options.startMs < kMinRangeMs)
        options.endMs = std::clamp<qint64>(options.startMs + kMinRangeMs, 0, d);
    return options;
}

TrimOptions StudioTrim::withEnd(TrimOptions options, qint64 ms, qint64 durationMs) {
    const qint64 d = std::max<qint64>(durationMs, 0);
    options.endMs = std::clamp<qint64>(ms, 0, d);
    // The mirror of withStart: end 5000 with start 4900 moves the start back to 4800, and no
    // further than 0.
    if (options.endMs - options.startMs < kMinRangeMs)
        options.startMs = std::clamp<qint64>(options.endMs - kMinRangeMs, 0, d);
    return options;
}

TrimOptions StudioTrim::withRange(TrimOptions options, qint64 startMs, qint64 endMs) {
    // Compared before the new marks are stored. If both moved, the seek goes to the start. The
    // token makes a second seek to the same position still count as a change.
    if (startMs != options.startMs) {
        options.seekMs = startMs;
        ++options.seekToken;
    } else if (endMs != options.endMs) {
        options.seekMs = endMs;
        ++options.seekToken;
    }
    options.startMs = startMs;
    options.endMs = endMs;
    return options;
}

TrimOptions StudioTrim::withCutAdded(TrimOptions options) {
    if (options.endMs - options.startMs < kMinRangeMs)
        return options;
    options.cuts.append({options.startMs, options.endMs});
    // Merging restores the order and separation of the list; a cut that touches others joins them,
    // so the list may shrink and indexes may shift.
    options.cuts = mergeRanges(options.cuts);
    return options;
}

TrimOptions StudioTrim::withCutRemoved(TrimOptions options, qint64 index) {
    if (index >= 0 && index < options.cuts.size())
        options.cuts.removeAt(index);
    return options;
}

bool StudioTrim::cutsSomething(const TrimOptions& options) {
    return options.mode == TrimToolMode::cut && !options.cuts.isEmpty();
}

ConversionConfig StudioTrim::keptRangesConfig(const QList<MsRange>& kept, const StudioInput& input, bool audio) {
    ConversionConfig config;
    // The same test decides the graph, the maps and the output settings, so they agree on whether
    // there is a picture.
    const bool video = !probedWithoutVideo(input);
    QStringList args{QStringLiteral("-filter_complex"), cutFilter(kept, audio, video)};
    if (video)
        args << QStringLiteral("-map") << QStringLiteral("[outv]");
    if (audio)
        args << QStringLiteral("-map") << QStringLiteral("[outa]");
    if (video) {
        const StudioVideoOut out = StudioOutputs::videoOut(input);
        config.outputFormat = out.format;
        config.videoCodec = out.codec;
        config.crf = out.crf;
        // WebM does not take AAC, so its sound is encoded as Opus.
        config.audioCodec = out.format == OutputFormat::webm ? AudioCodecOption::opus : AudioCodecOption::aac;
        config.encoderPreset = QStringLiteral("veryfast");
        config.audioBitrate = 192;
    } else {
        config.outputFormat = audioFormatFor(input);
        config.audioCodec = StudioOutputs::audioCodecFor(config.outputFormat);
        // Wav and flac are lossless, so a target bitrate has no meaning for them.
        if (config.outputFormat != OutputFormat::wav && config.outputFormat != OutputFormat::flac)
            config.audioBitrate = 192;
        config.removeVideo = true;
    }
    config.extraArgs = args;
    return config;
}

ConversionConfig StudioTrim::buildConfig(const TrimOptions& options, const StudioInput& input) {
    ConversionConfig config;
    const bool noVideo = probedWithoutVideo(input);
    // Joining several ranges needs the filter graph and so a re-encode. An unprobed input is taken
    // to have sound.
    if (cutsSomething(options))
        return keptRangesConfig(keptIntervals(options.cuts, cutTotalMs(options, input)), input,
                                !input.mediaInfo || input.mediaInfo->hasAudio);
    config.trim = TrimRange{options.startMs, options.endMs};
    if (noVideo) {
        config.outputFormat = audioFormatFor(input);
        // The stream is copied unchanged, so the container must be able to hold its codec;
        // audioFormatFor picks it with that in mind.
        config.audioCodec = AudioCodecOption::copy;
        config.removeVideo = true;
    } else {
        StudioSoundOut::copyOrEncodeVideo(config, input);
    }
    return config;
}

QString toString(TrimToolMode mode) { return mode == TrimToolMode::cut ? QStringLiteral("cut") : QStringLiteral("keep"); }

// The exact, case-sensitive inverse of toString; another name gives nullopt, leaving the fallback
// to the caller.
std::optional<TrimToolMode> trimToolModeFromString(const QString& name) {
    if (name == u"keep")
        return TrimToolMode::keep;
    if (name == u"cut")
        return TrimToolMode::cut;
    return std::nullopt;
}

} // namespace korvel
