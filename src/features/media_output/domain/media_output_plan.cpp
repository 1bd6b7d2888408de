/*
 * Decides how chosen media sources become one output: which streams are kept, and for each whether
 * it is copied or which encoder makes it. build() hands audio-only requests to
 * buildAudioOutputPlan() and playback targets to PlaybackOutputPolicy; otherwise it settles the
 * container, takes that container's copy rule and turns the streams into mappings. A mapping
 * refers to its source by position in the plan's inputs, so the two lists must stay aligned. The
 * query methods read a finished plan, while the with... methods return changed copies. An output
 * that cannot be made raises UnfulfillableMediaOutputException, which callers can tell apart from
 * a plain StateError for a bad request.
 */
#include "features/media_output/domain/media_output_plan.h"

#include "features/media_output/domain/media_output_errors.h"
#include "features/media_output/domain/playback_output_policy.h"

namespace korvel {
namespace {
// Marks a mapping whose stream is passed through without encoding. buildAudioOutputPlan() writes
// the same word as a literal, so the two must stay equal or encodes() would misjudge audio plans.
const QString kCopyCodec = QStringLiteral("copy");

// The match is exact and case-sensitive: "MP4" is not found in a list holding "mp4", so values in
// another case must be lowered by the caller.
bool in(const QString& value, std::initializer_list<const char*> list)
{
    for (const char* item : list) {
        if (value == QLatin1String(item))
            return true;
    }
    return false;
}

// Turns "auto" or "best" into a real container by looking at the sources; an explicit choice is
// returned untouched, even if it is unsupported, and build() checks it afterwards.
QString automaticContainer(const QList<MediaOutputSource>& sources, const QString& container)
{
    if (container != QStringLiteral("auto") && container != QStringLiteral("best"))
        return container;
    // Merged sources may mix codecs, and mkv is the one container whose rule copies any video and
    // audio, so no encode is forced.
    if (sources.size() > 1)
        return QStringLiteral("mkv");
    // Returns "auto" or "best" itself, which build() then rejects as an unsupported container.
    if (sources.isEmpty())
        return container;
    const MediaOutputSource& source = sources.first();
    const QStringList formats = source.formats();
    // Must come before the mov test: FFmpeg reports MP4 files under a shared format list that also
    // names mov, so the other order would turn MP4 sources into mov.
    if (source.isMp4())
        return QStringLiteral("mp4");
    if (formats.contains(QStringLiteral("mov")))
        return QStringLiteral("mov");
    // FFmpeg uses one demuxer name list for Matroska and WebM, so only the extension separates
    // them: "a.WEBM" gives webm, a path without an extension gives mkv.
    if (formats.contains(QStringLiteral("matroska")))
        return source.path.toLower().endsWith(QStringLiteral(".webm")) ? QStringLiteral("webm") : QStringLiteral("mkv");
    for (const char* name : {"webm", "avi", "flv"}) {
        if (formats.contains(QLatin1String(name)))
            return QString::fromLatin1(name);
    }
    throw UnfulfillableMediaOutputException(MediaSourceFallbackReason::noCompatibleOutput,
                                            QStringLiteral("Unknown automatic container"));
}

// The predicates say whether a stream may enter the container as it is; the encoder names apply
// when they say no. Video gets the whole stream because the pixel format can matter, audio only
// the codec name.
struct ContainerRule {
    std::function<bool(const MediaOutputStream&)> copiesVideo;
    std::function<bool(const QString&)> copiesAudio;
    QString videoEncoder;
    QString audioEncoder;
};

// The playback profile is tested first and overrides the container's own, wider rule: an hevc
// stream is copied into plain mp4 but encoded with libx264 under the profile.
ContainerRule containerRule(const QString& container, bool playbackProfile)
{
    if (playbackProfile || container == QStringLiteral("mov") || container == QStringLiteral("m4v"))
        return {[](const MediaOutputStream& s) {
                    // The codec alone is not enough: h264 in yuv420p10le fails this test and is
                    // encoded again.
                    return s.codecName == QStringLiteral("h264") && s.pixelFormat == QStringLiteral("yuv420p");
                },
                [](const QString& c) { return c == QStringLiteral("aac"); }, QStringLiteral("libx264"), QStringLiteral("aac")};
    if (container == QStringLiteral("mp4"))
        return {[](const MediaOutputStream& s) { return in(s.codecName, {"h264", "hevc", "av1", "vp9", "mpeg4", "mjpeg"}); },
                [](const QString& c) { return in(c, {"aac", "mp3", "alac", "ac3", "eac3", "opus"}); },
                QStringLiteral("libx264"), QStringLiteral("aac")};
    // Since both predicates accept everything, the encoder fields are not reached for mkv; copy is
    // merely their neutral value.
    if (container == QStringLiteral("mkv"))
        return {[](const MediaOutputStream&) { return true; }, [](const QString&) { return true; },
                kCopyCodec, kCopyCodec};
    if (container == QStringLiteral("webm"))
        return {[](const MediaOutputStream& s) { return in(s.codecName, {"vp8", "vp9", "av1"}); },
                [](const QString& c) { return in(c, {"opus", "vorbis"}); }, QStringLiteral("libvpx-vp9"),
                QStringLiteral("libopus")};
    if (container == QStringLiteral("avi"))
        return {[](const MediaOutputStream& s) { return in(s.codecName, {"mpeg4", "h264", "mjpeg"}); },
                [](const QString& c) { return in(c, {"mp3", "pcm_s16le", "ac3"}); }, QStringLiteral("mpeg4"),
                QStringLiteral("libmp3lame")};
    // Serves flv, the only container left once build() has checked the name against its list.
    return {[](const MediaOutputStream& s) { return in(s.codecName, {"h264", "flv1", "vp6f"}); },
            [](const QString& c) { return in(c, {"aac", "mp3", "speex"}); }, QStringLiteral("libx264"),
            QStringLiteral("aac")};
}

// Limits what a caller may ask for by name, which is separate from what may be copied. mkv, for
// example, copies any codec through containerRule(), yet only the codecs listed here can be
// requested for it.
QStringList allowedCodecs(const QString& container, bool playbackProfile, bool video)
{
    const auto pick = [video](QStringList v, QStringList a) { return video ? v : a; };
    if (playbackProfile)
        return pick({QStringLiteral("h264")}, {QStringLiteral("aac")});
    if (container == QStringLiteral("mov") || container == QStringLiteral("m4v"))
        return pick({QStringLiteral("h264"), QStringLiteral("hevc")}, {QStringLiteral("aac")});
    if (container == QStringLiteral("webm"))
        return pick({QStringLiteral("vp8"), QStringLiteral("vp9"), QStringLiteral("av1")},
                    {QStringLiteral("opus"), QStringLiteral("vorbis")});
    if (container == QStringLiteral("avi"))
        return pick({QStringLiteral("mpeg4"), QStringLiteral("h264"), QStringLiteral("mjpeg")},
                    {QStringLiteral("mp3"), QStringLiteral("pcm_s16le"), QStringLiteral("ac3")});
    if (container == QStringLiteral("flv"))
        return pick({QStringLiteral("h264"), QStringLiteral("flv1"), QStringLiteral("vp6f")},
                    {QStringLiteral("aac"), QStringLiteral("mp3"), QStringLiteral("speex")});
    if (container == QStringLiteral("mkv"))
        return pick({QStringLiteral("h264"), QStringLiteral("hevc"), QStringLiteral("vp8"), QStringLiteral("vp9"),
                     QStringLiteral("av1"), QStringLiteral("mpeg4"), QStringLiteral("mjpeg")},
                    {QStringLiteral("aac"), QStringLiteral("mp3"), QStringLiteral("opus"), QStringLiteral("vorbis"),
                     QStringLiteral("flac"), QStringLiteral("alac"), QStringLiteral("ac3"), QStringLiteral("eac3"),
                     QStringLiteral("pcm_s16le")});
    // Reached for mp4 without the playback profile; the other containers that build() lets through
    // have returned above.
    return pick({QStringLiteral("h264"), QStringLiteral("hevc"), QStringLiteral("av1"), QStringLiteral("vp9"),
                 QStringLiteral("mpeg4"), QStringLiteral("mjpeg")},
                {QStringLiteral("aac"), QStringLiteral("mp3"), QStringLiteral("alac"), QStringLiteral("ac3"),
                 QStringLiteral("eac3"), QStringLiteral("opus")});
}

// Maps a codec name to the encoder that produces it. An empty result means the codec can be kept
// but not produced.
std::optional<QString> encoderOf(const QString& codec)
{
    static const QMap<QString, QString> encoders{
        {QStringLiteral("h264"), QStringLiteral("libx264")},   {QStringLiteral("hevc"), QStringLiteral("libx265")},
        {QStringLiteral("vp8"), QStringLiteral("libvpx")},     {QStringLiteral("vp9"), QStringLiteral("libvpx-vp9")},
        {QStringLiteral("av1"), QStringLiteral("libaom-av1")}, {QStringLiteral("opus"), QStringLiteral("libopus")},
        {QStringLiteral("vorbis"), QStringLiteral("libvorbis")}, {QStringLiteral("mp3"), QStringLiteral("libmp3lame")}};
    if (codec == QStringLiteral("vp6f") || codec == QStringLiteral("speex"))
        return std::nullopt;
    // Codecs without an entry use an encoder of the same name, so "aac" gives "aac" and "mpeg4"
    // gives "mpeg4".
    return encoders.value(codec, codec);
}

// Weighs an explicit codec request against fallback, which is either copy or the container's
// default encoder as chosen by build(). Without a request, or with "auto", the fallback stands.
QString requestedEncoder(const MediaOutputStream& stream, const std::optional<QString>& request, const QString& fallback,
                         const QString& container, bool playbackProfile, const MediaPlanSwitches& switches)
{
    if (!request || *request == QStringLiteral("auto"))
        return fallback;
    // Streams and the tables here use the name hevc, so the alias has to be replaced before any
    // comparison.
    const QString codec = *request == QStringLiteral("h265") ? QStringLiteral("hevc") : *request;
    const bool video = stream.codecType == QStringLiteral("video");
    const auto encoder = encoderOf(codec);
    // A codec without an encoder passes only if the stream already has it. Asking for vp6f in flv
    // works for a vp6f stream, but an h264 stream drops through to the refusal below.
    if (allowedCodecs(container, playbackProfile, video).contains(codec) && (encoder || stream.codecName == codec)) {
        // A matching name is not sufficient for a copy; the container rule must have agreed too.
        // An h264 stream in yuv420p10le bound for mov has libx264 as fallback, so a request for
        // h264 encodes it.
        if (stream.codecName == codec && fallback == kCopyCodec)
            return kCopyCodec;
        if (encoder)
            return *encoder;
    }
    // By default the container wins and the unavailable request is dropped: asking for vp9 in avi
    // leaves an mpeg4 stream copied. With the profile or the switch set, the request is binding
    // and the plan fails instead.
    if (!playbackProfile && !switches.codecRequestContainerFirstOff)
        return fallback;
    throw UnfulfillableMediaOutputException(MediaSourceFallbackReason::noCompatibleOutput,
                                            QStringLiteral("Requested codec is unavailable in ") + container);
}

// Lists the text formats that can be rewritten into one another. Image-based subtitles are absent
// because they hold pictures, not text to convert.
bool isTextSubtitle(const QString& codec)
{
    return in(codec, {"mov_text", "subrip", "ass", "ssa", "webvtt", "text"});
}

// Expects the caller to have dropped containers without subtitles, and non-text codecs for
// everything but mkv.
QString subtitleCodec(const QString& container, const QString& codec)
{
    // Matroska has no mapping for mov_text, so it is rewritten as srt; other codecs, image-based
    // ones included, are copied.
    if (container == QStringLiteral("mkv"))
        return codec == QStringLiteral("mov_text") ? QStringLiteral("srt") : kCopyCodec;
    if (container == QStringLiteral("webm"))
        return codec == QStringLiteral("webvtt") ? kCopyCodec : QStringLiteral("webvtt");
    // Covers the MP4 family, where subrip, ass and the other text formats become mov_text.
    return codec == QStringLiteral("mov_text") ? kCopyCodec : QStringLiteral("mov_text");
}

// Only the path is lowered, so the container must already be lower-case: "Film.MKV" matches "mkv"
// but not "MKV".
bool endsWithContainer(const MediaOutputSource& source, const QString& container)
{
    return source.path.toLower().endsWith(QLatin1Char('.') + container);
}
} // namespace

MediaOutputPlan MediaOutputPlan::build(const QList<MediaOutputSource>& sources, const QString& requestedContainer,
                                       bool expectAudio, const MediaPlanRequest& request,
                                       const MediaPlanSwitches& switches)
{
    if (request.audioOnly) {
        if (request.playbackTarget)
            throw StateError(QStringLiteral("Audio has no playback target"));
        return buildAudioOutputPlan(sources, request.audioBitrateKbps, requestedContainer, request.requestedAudioCodec,
                                    request.audioSampleRate);
    }
    // The requested container is not passed on, so it has no effect once a playback target is set.
    if (request.playbackTarget)
        return PlaybackOutputPolicy::build(sources, request.requestedAudioCodec, request.requestedVideoCodec,
                                           expectAudio, *request.playbackTarget, switches);
    const QString container = automaticContainer(sources, requestedContainer);
    // Checked after "auto" is resolved, so the profile can fail on an automatic choice: two
    // sources resolve to mkv, which the profile does not accept.
    if (!in(container, {"mp4", "mkv", "webm", "mov", "m4v", "avi", "flv"})
        || (request.playbackProfile && container != QStringLiteral("mp4")))
        throw StateError(QStringLiteral("Unsupported output contract"));
    if (sources.isEmpty())
        throw StateError(QStringLiteral("Missing or invalid media sources"));

    const ContainerRule rule = containerRule(container, request.playbackProfile);
    MediaOutputPlan plan;
    int videoCount = 0;
    int audioCount = 0;
    for (int i = 0; i < sources.size(); ++i) {
        for (const MediaOutputStream& s : sources[i].streams) {
            // Losing one of these does not spoil the result, so an unidentified codec here means
            // the stream is skipped rather than the plan refused.
            const bool optional = s.attachedPicture || s.codecType == QStringLiteral("subtitle")
                || s.codecType == QStringLiteral("data");
            if (optional && s.hasUnknownCodec())
                continue;
            // Handled before the unknown-codec check, so an attachment with an unidentified codec
            // cannot fail the plan. Containers other than mkv drop it.
            if (s.codecType == QStringLiteral("attachment")) {
                if (container == QStringLiteral("mkv"))
                    plan.mappings.append({i, s, kCopyCodec});
                continue;
            }
            // Optional streams and attachments are gone by now, so the unidentified stream is one
            // the output would need.
            if (s.hasUnknownCodec())
                throw UnknownMediaCodecException();
            if (s.codecType == QStringLiteral("video") && !s.attachedPicture) {
                // Dimensions can be unset as well as zero or negative; each of these stops the
                // plan.
                if (!s.width || !s.height || *s.width < 1 || *s.height < 1)
                    throw StateError(QStringLiteral("Unknown video dimensions"));
                // The rule sets the default and the request may then replace it: a vp9 stream
                // defaults to copy for mkv and to the mpeg4 encoder for avi.
                const QString fallback = rule.copiesVideo(s) ? kCopyCodec : rule.videoEncoder;
                plan.mappings.append({i, s, requestedEncoder(s, request.requestedVideoCodec, fallback, container,
                                                             request.playbackProfile, switches)});
                // Attached pictures do not get here, so a source whose only video is a cover still
                // fails the required-stream check after the loop.
                ++videoCount;
            } else if (s.codecType == QStringLiteral("audio")) {
                const QString fallback = rule.copiesAudio(s.codecName) ? kCopyCodec : rule.audioEncoder;
                plan.mappings.append({i, s, requestedEncoder(s, request.requestedAudioCodec, fallback, container,
                                                             request.playbackProfile, switches)});
                ++audioCount;
            } else if (s.codecType == QStringLiteral("subtitle")) {
                if (container == QStringLiteral("avi") || container == QStringLiteral("flv"))
                    continue;
                // mkv can hold image-based subtitles as they are; elsewhere they are left out
                // without an error.
                if (container != QStringLiteral("mkv") && !isTextSubtitle(s.codecName))
                    continue;
                plan.mappings.append({i, s, subtitleCodec(container, s.codecName)});
            } else if (s.attachedPicture) {
                // Covers in other image formats, or for webm, avi and flv, are dropped silently.
                if (in(container, {"mp4", "mov", "m4v", "mkv"}) && in(s.codecName, {"mjpeg", "png"}))
                    plan.mappings.append({i, s, kCopyCodec});
            } else if (s.codecType != QStringLiteral("data")) {
                // Data streams are excluded by the condition and vanish quietly; any other stream
                // type reaching this point refuses the plan, so content is not lost unnoticed.
                throw UnfulfillableMediaOutputException(MediaSourceFallbackReason::unsupportedStreams,
                                                        QStringLiteral("Cannot preserve ") + s.codecType
                                                            + QLatin1Char('/') + s.codecName + QStringLiteral(" in ")
                                                            + container);
            }
        }
    }
    // Absent audio is an error only if the caller expected it, which lets silent videos through.
    if (videoCount == 0 || (expectAudio && audioCount == 0))
        throw StateError(QStringLiteral("Required video/audio stream is missing"));
    // FLV has room for one video and one audio track, so a second of either cannot be kept.
    if (container == QStringLiteral("flv") && (videoCount > 1 || audioCount > 1))
        throw UnfulfillableMediaOutputException(MediaSourceFallbackReason::noCompatibleOutput,
                                                QStringLiteral("FLV cannot retain all selected tracks"));
    plan.inputs = sources;
    plan.expectAudio = expectAudio;
    plan.container = container;
    plan.playbackProfile = request.playbackProfile;
    // Reads plan.mappings, so it has to follow the loop that fills them.
    const auto media = plan.mediaMappings();
    // True when the single source already is the output: probed format and file extension both
    // fit, and no main stream is encoded. "clip.mp4" with h264 and aac qualifies for mp4; the same
    // file named "clip.mov" does not.
    plan.keepsSource = sources.size() == 1 && matchesContainer(sources.first(), container)
        && endsWithContainer(sources.first(), container)
        && std::all_of(media.begin(), media.end(),
                       [](const MediaOutputMapping& m) { return m.codec == kCopyCodec; });
    return plan;
}

// Plans a file holding only audio, plus a cover where possible. The bitrate is in kbps, while
// stream bit rates are in bits per second, hence the factors of 1000 below.
MediaOutputPlan MediaOutputPlan::buildAudioOutputPlan(const QList<MediaOutputSource>& sources,
                                                      std::optional<qint64> bitrate, const QString& requestedContainer,
                                                      const std::optional<QString>& requestedCodec,
                                                      std::optional<qint64> sampleRate)
{
    QString container = requestedContainer;
    const bool requested = requestedCodec && *requestedCodec != QStringLiteral("auto");
    if (container == QStringLiteral("auto") || container == QStringLiteral("best")) {
        std::optional<QString> key = requested ? requestedCodec : std::nullopt;
        // The break leaves only the inner loop; the !key test ends the outer one, so the first
        // audio stream across the sources decides.
        for (int i = 0; !key && i < sources.size(); ++i) {
            for (const MediaOutputStream& s : sources[i].streams) {
                if (s.codecType == QStringLiteral("audio")) {
                    key = s.codecName;
                    break;
                }
            }
        }
        // Sends a codec to its usual file type: without a request, a first audio stream in alac
        // leads to m4a and one in vorbis to ogg.
        static const QMap<QString, QString> byCodec{
            {QStringLiteral("mp3"), QStringLiteral("mp3")},        {QStringLiteral("aac"), QStringLiteral("m4a")},
            {QStringLiteral("alac"), QStringLiteral("m4a")},       {QStringLiteral("opus"), QStringLiteral("opus")},
            {QStringLiteral("vorbis"), QStringLiteral("ogg")},     {QStringLiteral("flac"), QStringLiteral("flac")},
            {QStringLiteral("pcm_s16le"), QStringLiteral("wav")},  {QStringLiteral("pcm_s24le"), QStringLiteral("wav")},
            {QStringLiteral("pcm_s32le"), QStringLiteral("wav")},  {QStringLiteral("pcm_f32le"), QStringLiteral("wav")}};
        if (!key)
            throw StateError(QStringLiteral("Required audio stream is missing"));
        // An empty or "unknown" name is reported as an unknown codec, whereas a known one without
        // an entry, such as ac3, means no compatible output.
        if (byCodec.contains(*key))
            container = byCodec.value(*key);
        else if (key->isEmpty() || *key == QStringLiteral("unknown"))
            throw UnknownMediaCodecException();
        else
            throw UnfulfillableMediaOutputException(MediaSourceFallbackReason::noCompatibleOutput,
                                                    QStringLiteral("No standalone audio container"));
    }
    // Codecs in accepted may be copied; encoder makes the rest. For m4a, an alac stream can be
    // kept, but a flac stream becomes aac unless alac was asked for.
    QStringList accepted;
    QString encoder;
    if (container == QStringLiteral("mp3")) {
        accepted = {QStringLiteral("mp3")};
        encoder = QStringLiteral("libmp3lame");
    } else if (container == QStringLiteral("m4a")) {
        accepted = {QStringLiteral("aac"), QStringLiteral("alac")};
        encoder = QStringLiteral("aac");
    } else if (container == QStringLiteral("aac")) {
        accepted = {QStringLiteral("aac")};
        encoder = QStringLiteral("aac");
    } else if (container == QStringLiteral("opus")) {
        accepted = {QStringLiteral("opus")};
        encoder = QStringLiteral("libopus");
    } else if (container == QStringLiteral("ogg") || container == QStringLiteral("vorbis")) {
        accepted = {QStringLiteral("vorbis")};
        encoder = QStringLiteral("libvorbis");
    } else if (container == QStringLiteral("flac")) {
        accepted = {QStringLiteral("flac")};
        encoder = QStringLiteral("flac");
    } else if (container == QStringLiteral("wav")) {
        accepted = {QStringLiteral("pcm_s16le"), QStringLiteral("pcm_s24le"), QStringLiteral("pcm_s32le"),
                    QStringLiteral("pcm_f32le")};
        encoder = QStringLiteral("pcm_s16le");
    } else {
        throw StateError(QStringLiteral("Unsupported audio output contract: ") + container);
    }
    if (sources.isEmpty() || (bitrate && *bitrate < 1) || (sampleRate && *sampleRate < 1))
        throw StateError(QStringLiteral("Invalid audio sources or quality"));
    // Matters for explicitly named containers; an automatic one was derived from the requested
    // codec and so accepts it.
    if (requested && !accepted.contains(*requestedCodec))
        throw UnfulfillableMediaOutputException(MediaSourceFallbackReason::noCompatibleOutput,
                                                QStringLiteral("Requested audio codec is incompatible with ") + container);
    MediaOutputPlan plan;
    // Allows 8 percent over the target, at least 6 kbps, so small overshoots do not cost an
    // encode. For 128 kbps, 10.24 rounds to 10; for 64 kbps, 5.12 rounds to 5 and is raised to 6.
    const qint64 tolerance = bitrate ? std::clamp<qint64>(std::llround(double(*bitrate) * 0.08), 6, 100000) : 0;
    for (int i = 0; i < sources.size(); ++i) {
        for (const MediaOutputStream& s : sources[i].streams) {
            if (s.codecType != QStringLiteral("audio"))
                continue;
            if (s.codecName.trimmed().isEmpty() || s.codecName.toLower() == QStringLiteral("unknown"))
                throw UnknownMediaCodecException();
            // With a request, being accepted by the container is not enough: an alac stream is
            // encoded for m4a when aac was asked for.
            const bool acceptable = accepted.contains(s.codecName) && (!requested || *requestedCodec == s.codecName);
            std::optional<qint64> sourceRate = s.bitRate;
            // When the stream states no rate of its own, the source's figure in kbps stands in for
            // it.
            if (!sourceRate) {
                if (const auto kbps = sources[i].audioBitrateKbps())
                    sourceRate = *kbps * 1000;
            }
            // Names the cases where a high source rate is no reason to encode. It also covers
            // unset rates, which is what makes the dereferences on the next line valid.
            const bool neverRich = in(container, {"mp3", "wav", "flac"}) || s.codecName == QStringLiteral("alac")
                || !bitrate || !sourceRate;
            // With a 128 kbps target the limit is 138000 bits per second: a stream at exactly that
            // rate is copied, one at 139000 is encoded.
            const bool tooRich = !neverRich && double(*sourceRate) > double(*bitrate + tolerance) * 1000.0;
            // A copied stream keeps its sample rate, so a different requested rate forces an
            // encode.
            const bool otherRate = sampleRate && sampleRate != s.sampleRate;
            QString codec = QStringLiteral("copy");
            if (!acceptable || tooRich || otherRate)
                codec = requestedCodec == QStringLiteral("alac") ? QStringLiteral("alac") : encoder;
            plan.mappings.append({i, s, codec});
        }
    }
    // This check and the next rely on the list holding audio only; covers are added further down.
    if (plan.mappings.isEmpty())
        throw StateError(QStringLiteral("Required audio stream is missing"));
    if (plan.mappings.size() > 1 && !in(container, {"m4a", "ogg", "opus", "vorbis"}))
        throw UnfulfillableMediaOutputException(MediaSourceFallbackReason::noCompatibleOutput,
                                                QStringLiteral("Audio container cannot retain all selected tracks"));
    const MediaOutputSource& first = sources.first();
    // A real video stream rules out keeping the file, since its container fits m4a just as well
    // and the video would be delivered along with the sound.
    plan.keepsSource = sources.size() == 1 && matchesContainer(first, container) && endsWithContainer(first, container)
        && std::none_of(first.streams.begin(), first.streams.end(),
                        [](const MediaOutputStream& s) { return s.codecType == QStringLiteral("video") && !s.attachedPicture; })
        && std::all_of(plan.mappings.begin(), plan.mappings.end(),
                       [](const MediaOutputMapping& m) { return m.codec == QStringLiteral("copy"); });
    // Added after the track count and keepsSource are settled, so a cover neither counts as a
    // second track for mp3 or flac nor affects that decision.
    if (in(container, {"mp3", "m4a", "flac"})) {
        for (int i = 0; i < sources.size(); ++i) {
            for (const MediaOutputStream& s : sources[i].streams) {
                if (s.attachedPicture && in(s.codecName, {"mjpeg", "png"}))
                    plan.mappings.append({i, s, QStringLiteral("copy")});
            }
        }
    }
    // The full list is stored, including sources without a mapping, because mappings index into it
    // by position.
    plan.inputs = sources;
    plan.expectAudio = true;
    plan.container = container;
    plan.audioOnly = true;
    plan.audioBitrateKbps = bitrate;
    plan.audioSampleRate = sampleRate;
    return plan;
}

// Keeps the order of the mappings. The encode queries and build()'s keepsSource test go through
// this filter, so a converted subtitle or copied cover counts there only if isPrimaryMedia()
// accepts it.
QList<MediaOutputMapping> MediaOutputPlan::mediaMappings() const
{
    QList<MediaOutputMapping> media;
    for (const MediaOutputMapping& m : mappings) {
        if (m.stream.isPrimaryMedia())
            media << m;
    }
    return media;
}

bool MediaOutputPlan::encodes() const
{
    const auto media = mediaMappings();
    return std::any_of(media.begin(), media.end(),
                       [](const MediaOutputMapping& m) { return m.codec != kCopyCodec; });
}

bool MediaOutputPlan::encodesVideo() const
{
    const auto media = mediaMappings();
    return std::any_of(media.begin(), media.end(), [](const MediaOutputMapping& m) {
        return m.codec != kCopyCodec && m.stream.codecType == QStringLiteral("video");
    });
}

// Looks at the chosen encoder, not the stream's codec, so copied h264 video gives false.
bool MediaOutputPlan::encodesH264() const
{
    const auto media = mediaMappings();
    return std::any_of(media.begin(), media.end(),
                       [](const MediaOutputMapping& m) { return m.codec == QStringLiteral("libx264"); });
}

// An empty optional means the container is not mkv; an empty list means it is mkv but has no
// pictures.
std::optional<QList<MediaOutputMapping>> MediaOutputPlan::matroskaPictures() const
{
    if (container != QStringLiteral("mkv"))
        return std::nullopt;
    QList<MediaOutputMapping> pictures;
    for (const MediaOutputMapping& m : mappings) {
        if (m.stream.attachedPicture)
            pictures << m;
    }
    return pictures;
}

bool MediaOutputPlan::hasOptionalContent() const
{
    if (!tags.isEmpty() || !chapters.isEmpty())
        return true;
    for (const MediaOutputMapping& m : mappings) {
        if (m.stream.isOptionalContent())
            return true;
    }
    // Searches the inputs, not just the mappings, so a title or language on a stream that was left
    // out still counts.
    for (const MediaOutputSource& input : inputs) {
        if (input.chapterCount >= 1 || !input.tags.isEmpty())
            return true;
        for (const MediaOutputStream& s : input.streams) {
            if (s.title || s.language)
                return true;
        }
    }
    return false;
}

// True when the optional content consists solely of tags, titles or languages found in the inputs.
// A source with one tag gives true; adding a chapter, or having nothing optional, gives false.
bool MediaOutputPlan::hasOnlyMetadataOptionalContent() const
{
    if (!hasOptionalContent() || !tags.isEmpty() || !chapters.isEmpty())
        return false;
    const auto optionalStream = [](const MediaOutputMapping& m) { return m.stream.isOptionalContent(); };
    const auto withChapters = [](const MediaOutputSource& input) { return input.chapterCount >= 1; };
    return std::none_of(mappings.begin(), mappings.end(), optionalStream)
        && std::none_of(inputs.begin(), inputs.end(), withChapters);
}

// Inputs of unknown length are passed over: 120, unset and 95.5 give 120. If no length is known,
// the result is empty.
std::optional<double> MediaOutputPlan::durationSeconds() const
{
    std::optional<double> longest;
    for (const MediaOutputSource& input : inputs) {
        if (input.duration && (!longest || *input.duration > *longest))
            longest = input.duration;
    }
    return longest;
}

// Clears keepsSource on a copy, so the source no longer counts as the finished output although its
// streams may still be copied.
MediaOutputPlan MediaOutputPlan::withRemuxRequired() const
{
    MediaOutputPlan copy = *this;
    copy.keepsSource = false;
    return copy;
}

// Adds covers, subtitles, tags and chapters from extra sources to a copy of the plan. keepsSource
// is carried over as it was; withRemuxRequired() is what clears it.
MediaOutputPlan MediaOutputPlan::withPackagingInputs(const QList<MediaOutputSource>& sources,
                                                     const QMap<QString, QString>& extraTags,
                                                     const QList<MediaOutputChapter>& newChapters) const
{
    // Runs before anything is built, so one unsupported key rejects the whole call.
    for (auto it = extraTags.begin(); it != extraTags.end(); ++it) {
        if (!mediaTagKeys().contains(it.key()))
            throw ArgumentError(QStringLiteral("Unsupported media tag"));
    }
    MediaOutputPlan plan = *this;
    const QString lower = container.toLower();
    for (const MediaOutputSource& source : sources) {
        // The index the source will get if it is appended below: with two inputs present, it is 2.
        // It must be taken before the append.
        const int input = static_cast<int>(plan.inputs.size());
        QList<MediaOutputMapping> added;
        for (const MediaOutputStream& s : source.streams) {
            // Tested before the audioOnly branch, so audio plans still receive covers while their
            // subtitles are skipped.
            if (s.attachedPicture && in(s.codecName, {"mjpeg", "png"})
                && in(container, {"mp3", "mp4", "m4a", "m4v", "mov", "mkv", "flac"}))
                added.append({input, s, kCopyCodec});
            else if (audioOnly)
                continue;
            else if (s.codecType == QStringLiteral("subtitle") && in(lower, {"mp4", "m4v", "mov", "mkv", "webm"})
                     && isTextSubtitle(s.codecName))
                added.append({input, s, subtitleCodec(lower, s.codecName)});
        }
        // A source that offers nothing usable is not appended, and the next one takes the same
        // index.
        if (added.isEmpty())
            continue;
        plan.inputs.append(source);
        plan.mappings.append(added);
    }
    // Merges by key: a new value replaces an old one, and tags under other keys stay.
    for (auto it = extraTags.begin(); it != extraTags.end(); ++it)
        plan.tags.insert(it.key(), it.value());
    // Unlike the tags, the chapters are replaced as a whole, so earlier ones do not survive.
    plan.chapters = MediaOutputChapter::validOnly(newChapters);
    return plan;
}

bool MediaOutputPlan::isInRequestedContainer(const MediaOutputSource& source, const QString& container)
{
    if (container == QStringLiteral("auto") || container == QStringLiteral("best"))
        return true;
    return matchesContainer(source, container) && endsWithContainer(source, container);
}

// Names the same containers that withPackagingInputs() accepts for subtitles; the two lists need
// to change together.
bool MediaOutputPlan::carriesSubtitles(const QString& container)
{
    return in(container.toLower(), {"mp4", "m4v", "mov", "mkv", "webm"});
}

// Judges the probed format, not the file name. Related containers can match alike, as mp4 and m4a
// do, which is why callers also test the extension.
bool MediaOutputPlan::matchesContainer(const MediaOutputSource& source, const QString& container)
{
    if (in(container, {"mp4", "m4v", "m4a"}))
        return source.isMp4();
    const QStringList formats = source.formats();
    // The format name mov is shared with MP4 files, so the QuickTime brand decides. Brands are
    // four characters padded with spaces, hence the trim.
    if (container == QStringLiteral("mov"))
        return formats.contains(QStringLiteral("mov")) && source.majorBrand.value_or(QString()).trimmed() == QStringLiteral("qt");
    // Some container names here differ from the probed format name: opus and vorbis files are both
    // ogg, and mkv is matroska. The rest are compared unchanged.
    QString name = container;
    if (container == QStringLiteral("mkv"))
        name = QStringLiteral("matroska");
    else if (container == QStringLiteral("opus") || container == QStringLiteral("vorbis"))
        name = QStringLiteral("ogg");
    return formats.contains(name);
}

} // namespace korvel
