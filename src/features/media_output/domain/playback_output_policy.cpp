/*
 * Picks the plan that makes sources playable on a target platform while re-encoding as little as
 * possible. build checks the streams, turns each matching tuple into a candidate whose streams are
 * copied or encoded, then sorts the candidates and returns the first. needsProbe stops it early
 * when stream facts are missing. The two manual lists are drawn from the same tuples, and
 * requestOverride reads codec choices the same way for them and for build.
 */
#include "features/media_output/domain/playback_output_policy.h"

#include "features/media_output/domain/media_output_errors.h"

namespace korvel {
namespace PlaybackOutputPolicy {
namespace {
// Empty means no constraint, which covers a missing, blank or "auto" request. Case and outer
// spaces are ignored, and "H265" becomes "hevc", the name compared with the tuples.
std::optional<QString> requestOverride(const std::optional<QString>& request)
{
    if (!request)
        return std::nullopt;
    const QString text = request->trimmed().toLower();
    if (text.isEmpty() || text == QStringLiteral("auto"))
        return std::nullopt;
    return text == QStringLiteral("h265") ? QStringLiteral("hevc") : text;
}

// Cover art is also typed as video, so the picture flag has to be ruled out.
bool isPrimaryVideo(const MediaOutputStream& s) { return s.codecType == QStringLiteral("video") && !s.attachedPicture; }

QString videoEncoder(const QString& codec)
{
    if (codec == QStringLiteral("hevc"))
        return QStringLiteral("libx265");
    if (codec == QStringLiteral("vp9"))
        return QStringLiteral("libvpx-vp9");
    return QStringLiteral("libx264");
}

QString audioEncoder(const QString& codec)
{
    if (codec == QStringLiteral("opus"))
        return QStringLiteral("libopus");
    if (codec == QStringLiteral("vorbis"))
        return QStringLiteral("libvorbis");
    return QStringLiteral("aac");
}

// Stricter than accepting the streams one by one: the container must match too, and if the tuple
// has a video tag, video must carry it and audio must carry mp4a. Streams of other kinds are not
// looked at.
bool fitsAsItIs(const MediaOutputSource& source, const PlaybackOutputTuple& tuple, const MediaPlanSwitches& switches)
{
    if (!MediaOutputPlan::matchesContainer(source, tuple.container))
        return false;
    const auto tag = tuple.videoTag();
    for (const MediaOutputStream& s : source.streams) {
        if (isPrimaryVideo(s)) {
            if (!tuple.acceptsVideo(s, switches.keepDeviceCodecOff, switches.device) || (tag && s.codecTag != tag))
                return false;
        } else if (s.codecType == QStringLiteral("audio")) {
            if (!tuple.acceptsAudio(s) || (tag && s.codecTag != QStringLiteral("mp4a")))
                return false;
        }
    }
    return true;
}

int encodedCount(const MediaOutputPlan& plan, bool videoOnly)
{
    int count = 0;
    for (const MediaOutputMapping& m : plan.mediaMappings()) {
        if (m.codec != QStringLiteral("copy") && (!videoOnly || isPrimaryVideo(m.stream)))
            ++count;
    }
    return count;
}
} // namespace

// Sources with a broken structure throw StateError, an unknown codec in required content has its
// own exception, and UnfulfillableMediaOutputException gives a fallback reason. These checks run
// before any tuple is tried.
MediaOutputPlan build(const QList<MediaOutputSource>& sources, const std::optional<QString>& requestedAudioCodec,
                      const std::optional<QString>& requestedVideoCodec, bool expectAudio,
                      PlaybackPlatformTarget target, const MediaPlanSwitches& switches)
{
    if (sources.isEmpty())
        throw StateError(QStringLiteral("Missing or invalid sources"));
    bool hasVideo = false;
    bool hasAudio = false;
    for (const MediaOutputSource& source : sources) {
        for (const MediaOutputStream& s : source.streams) {
            if (isPrimaryVideo(s)) {
                hasVideo = true;
                // The even-size test further down dereferences width and height and relies on this
                // check.
                if (!s.width || !s.height || *s.width <= 0 || *s.height <= 0)
                    throw StateError(QStringLiteral("Required video/audio structure is missing"));
            }
            hasAudio = hasAudio || s.codecType == QStringLiteral("audio");
        }
    }
    if (!hasVideo || (expectAudio && !hasAudio))
        throw StateError(QStringLiteral("Required video/audio structure is missing"));
    for (const MediaOutputSource& source : sources) {
        for (const MediaOutputStream& s : source.streams) {
            // Optional content may have an unknown codec without stopping the plan.
            if (!s.isOptionalContent() && s.hasUnknownCodec())
                throw UnknownMediaCodecException();
        }
    }
    for (const MediaOutputSource& source : sources) {
        if (needsProbe(source, target))
            throw UnfulfillableMediaOutputException(MediaSourceFallbackReason::unknownCompatibility,
                                                    QStringLiteral("Unknown playback compatibility evidence"));
    }
    const auto audioRequest = requestOverride(requestedAudioCodec);
    const auto videoRequest = requestOverride(requestedVideoCodec);
    // These two flags only serve to choose the failure reason when no candidate remains.
    bool baseFailed = false;
    bool pastBase = false;
    struct Candidate {
        MediaOutputPlan plan;
        int position;
    };
    QList<Candidate> candidates;
    const auto& tuples = PlaybackOutputTuple::all();
    for (int position = 0; position < tuples.size(); ++position) {
        const PlaybackOutputTuple& tuple = tuples[position];
        // An audio request is ignored when the sources have no audio; otherwise asking for opus on
        // a silent video would rule out tuples for nothing.
        if (tuple.target != target || (videoRequest && *videoRequest != tuple.videoCodec)
            || (audioRequest && hasAudio && *audioRequest != tuple.audioCodec))
            continue;
        MediaOutputPlan plan;
        try {
            MediaPlanRequest base;
            base.playbackProfile = false;
            plan = MediaOutputPlan::build(sources, tuple.container, expectAudio, base, switches);
        } catch (const UnfulfillableMediaOutputException&) {
            // A container that cannot take the sources rules out this tuple alone. Other exception
            // types leave build.
            baseFailed = true;
            continue;
        }
        pastBase = true;
        bool dropped = false;
        // Only primary video and audio get a new codec here; other mappings keep what the base
        // plan gave them.
        for (MediaOutputMapping& m : plan.mappings) {
            if (isPrimaryVideo(m.stream)) {
                if (tuple.acceptsVideo(m.stream, switches.keepDeviceCodecOff, switches.device)) {
                    m.codec = QStringLiteral("copy");
                } else if (tuple.keepOnly || *m.stream.width % 2 != 0 || *m.stream.height % 2 != 0) {
                    // Encoding is ruled out for keep-only tuples and for odd sides, as 4:2:0 video
                    // needs even ones: 1919x1080 can be copied but not encoded here. One such
                    // stream drops the whole tuple.
                    dropped = true;
                    break;
                } else {
                    m.codec = videoEncoder(tuple.videoCodec);
                }
            } else if (m.stream.codecType == QStringLiteral("audio")) {
                if (tuple.acceptsAudio(m.stream)) {
                    m.codec = QStringLiteral("copy");
                } else if (!tuple.audioShape(m.stream)) {
                    // Audio whose shape the tuple refuses drops the tuple instead of being remixed
                    // to fit.
                    dropped = true;
                    break;
                } else {
                    m.codec = audioEncoder(tuple.audioCodec);
                }
            }
        }
        if (dropped)
            continue;
        // The source file itself can serve only if it is the single source, fits the tuple, has
        // the container's extension in any letter case and needs no encode. Two sources that are
        // copied throughout still have to be joined.
        const auto media = plan.mediaMappings();
        plan.keepsSource = sources.size() == 1 && fitsAsItIs(sources.first(), tuple, switches)
            && sources.first().path.toLower().endsWith(QLatin1Char('.') + tuple.container)
            && std::all_of(media.begin(), media.end(),
                           [](const MediaOutputMapping& m) { return m.codec == QStringLiteral("copy"); });
        // With the profile off, verify asks for yuv420p only from libx264 streams; the tuple
        // stored next is what it checks the output against.
        plan.playbackProfile = false;
        plan.playbackTuple = tuple;
        candidates.append({plan, position});
    }
    // unsupportedStreams is reported only if each tuple tried failed in its base plan. If one got
    // further, or no tuple matched the request, the reason is noCompatibleOutput.
    if (candidates.isEmpty())
        throw UnfulfillableMediaOutputException(baseFailed && !pastBase ? MediaSourceFallbackReason::unsupportedStreams
                                                                        : MediaSourceFallbackReason::noCompatibleOutput,
                                                QStringLiteral("No playback output satisfies the request without changing quality"));
    // Kept sources come first, then fewer video encodes, then fewer encodes in total, then table
    // order. Copied video with encoded audio counts 0 and 1, so it beats encoded video with copied
    // audio, 1 and 1, even from a later tuple.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.plan.keepsSource != b.plan.keepsSource)
            return a.plan.keepsSource;
        const int va = encodedCount(a.plan, true);
        const int vb = encodedCount(b.plan, true);
        if (va != vb)
            return va < vb;
        const int ea = encodedCount(a.plan, false);
        const int eb = encodedCount(b.plan, false);
        if (ea != eb)
            return ea < eb;
        return a.position < b.position;
    });
    return candidates.first().plan;
}

// True when a fact about primary video or audio is missing. Subtitles and cover pictures never
// cause it.
bool needsProbe(const MediaOutputSource& source, PlaybackPlatformTarget target)
{
    for (const MediaOutputStream& s : source.streams) {
        if (isPrimaryVideo(s)) {
            if (!s.averageFrameRate || !s.pixelFormat)
                return true;
            // h264 and hevc need both profile and level, vp9 the profile alone.
            const bool profiled = s.codecName == QStringLiteral("h264") || s.codecName == QStringLiteral("hevc");
            if ((profiled || s.codecName == QStringLiteral("vp9")) && !s.profile)
                return true;
            if (profiled && !s.level)
                return true;
        } else if (s.codecType == QStringLiteral("audio")) {
            if (!s.sampleRate || !s.channels || !s.channelLayout)
                return true;
            if (s.codecName == QStringLiteral("aac") && !s.profile)
                return true;
            // A missing audio bit rate matters for iOS only; on other targets the source goes
            // ahead without it.
            if (target == PlaybackPlatformTarget::ios && !s.bitRate)
                return true;
        }
    }
    return false;
}

// Lists the audio codecs that can go with the chosen video codec, starting with "auto". Keep-only
// tuples are left out because nothing can be encoded to them, so a codec found only there is not
// offered.
QStringList manualAudioCodecs(const std::optional<QString>& videoCodec, PlaybackPlatformTarget target)
{
    const auto video = requestOverride(videoCodec);
    QStringList codecs{QStringLiteral("auto")};
    for (const PlaybackOutputTuple& t : PlaybackOutputTuple::all()) {
        if (t.target != target || t.keepOnly || (video && t.videoCodec != *video))
            continue;
        const bool offered = t.audioCodec == QStringLiteral("aac") || t.audioCodec == QStringLiteral("opus")
            || t.audioCodec == QStringLiteral("mp3");
        if (offered && !codecs.contains(t.audioCodec))
            codecs << t.audioCodec;
    }
    return codecs;
}

// The counterpart for video: a chosen audio codec narrows the tuples. If none match, "auto" is the
// only entry.
QStringList manualVideoCodecs(const std::optional<QString>& audioCodec, PlaybackPlatformTarget target)
{
    const auto audio = requestOverride(audioCodec);
    QStringList codecs{QStringLiteral("auto")};
    for (const PlaybackOutputTuple& t : PlaybackOutputTuple::all()) {
        if (t.target != target || t.keepOnly || (audio && t.audioCodec != *audio))
            continue;
        // Listed as h265, which requestOverride turns back into hevc when the choice is passed to
        // build.
        const QString name = t.videoCodec == QStringLiteral("hevc") ? QStringLiteral("h265") : t.videoCodec;
        if (!codecs.contains(name))
            codecs << name;
    }
    return codecs;
}

} // namespace PlaybackOutputPolicy
} // namespace korvel
