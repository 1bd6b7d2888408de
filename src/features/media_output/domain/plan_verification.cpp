/*
 * Checks a finished output against the plan that made it, and estimates an output's size before it
 * is made. verify works from coarse to fine: playback tuple, container, number of primary streams,
 * then each mapping against its own output stream through matchesDescriptor, and last the played
 * length. The first mismatch throws, so a later check can rely on the earlier ones.
 * estimateOutputBytes shares the plan's mappings and inputs with verify, and neither changes the
 * plan.
 */
#include "features/media_output/domain/media_output_errors.h"
#include "features/media_output/domain/media_output_plan.h"

#include <cmath>

namespace korvel {
namespace {
// Size as shown on screen: 1920x1080 with a rotation of 90 or 270 gives 1080x1920. An unknown side
// counts as 0, so two streams without sizes compare as equal.
std::pair<qint64, qint64> displaySize(const MediaOutputStream& s)
{
    const qint64 w = s.width.value_or(0);
    const qint64 h = s.height.value_or(0);
    return s.rotation % 180 == 90 ? std::make_pair(h, w) : std::make_pair(w, h);
}

// The plan names encoders while a probe reports codecs, so libx264 has to be read back as h264.
// Names outside the table, such as aac, are the same on both sides and pass through.
QString expectedCodecName(const QString& codec, const MediaOutputStream& source)
{
    static const QMap<QString, QString> names{
        {QStringLiteral("libx264"), QStringLiteral("h264")},      {QStringLiteral("libx265"), QStringLiteral("hevc")},
        {QStringLiteral("libvpx-vp9"), QStringLiteral("vp9")},    {QStringLiteral("libvpx"), QStringLiteral("vp8")},
        {QStringLiteral("libaom-av1"), QStringLiteral("av1")},    {QStringLiteral("libopus"), QStringLiteral("opus")},
        {QStringLiteral("libvorbis"), QStringLiteral("vorbis")},  {QStringLiteral("libmp3lame"), QStringLiteral("mp3")},
        {QStringLiteral("srt"), QStringLiteral("subrip")}};
    if (codec == QStringLiteral("copy"))
        return source.codecName;
    return names.value(codec, codec);
}

// Played lengths: a chapter cut with its timestamps kept reports its lead-in
// inside its duration, and its packaged output starts at 0.
std::optional<double> longestPlayed(const QList<MediaOutputSource>& inputs)
{
    // Stays empty when no input knows its played length; verify then skips the duration check.
    std::optional<double> longest;
    for (const MediaOutputSource& input : inputs) {
        const auto d = input.playedDuration();
        if (d && (!longest || *d > *longest))
            longest = d;
    }
    return longest;
}
} // namespace

// Expectations start from the source stream and are then adjusted for what the encoder must
// change. A property the source does not state is not compared, but one it does state fails an
// output that leaves it out.
bool MediaOutputPlan::matchesDescriptor(const MediaOutputMapping& mapping, const MediaOutputStream& o) const
{
    const MediaOutputStream& s = mapping.stream;
    const QString& c = mapping.codec;
    std::optional<qint64> sampleRate = s.sampleRate;
    // Opus output is reported at 48 kHz whatever went in, so a 44100 Hz source must come out as
    // 48000. This branch comes first, so a requested rate has no effect on libopus.
    if (c == QStringLiteral("libopus"))
        sampleRate = 48000;
    else if (audioOnly && c != QStringLiteral("copy") && audioSampleRate)
        sampleRate = audioSampleRate;
    std::optional<qint64> channels = s.channels;
    std::optional<QString> layout = s.channelLayout;
    // MP3 carries two channels at most: a six-channel source is expected back as stereo.
    if (c == QStringLiteral("libmp3lame") && s.channels && *s.channels > 2) {
        channels = 2;
        layout = QStringLiteral("stereo");
    }
    if (o.codecType != s.codecType || o.codecName != expectedCodecName(c, s) || o.attachedPicture != s.attachedPicture)
        return false;
    if ((channels && o.channels != channels) || (sampleRate && o.sampleRate != sampleRate))
        return false;
    if (layout && o.channelLayout != layout) {
        // An absent layout passes only for audio-only plans where the channel count already
        // settles it, 1 for mono or 2 for stereo. A layout that is reported and differs still
        // fails.
        const bool allowed = audioOnly && !o.channelLayout
            && ((o.channels == 1 && *layout == QStringLiteral("mono")) || (o.channels == 2 && *layout == QStringLiteral("stereo")));
        if (!allowed)
            return false;
    }
    if (s.codecType == QStringLiteral("video") && !s.attachedPicture && displaySize(o) != displaySize(s))
        return false;
    return true;
}

// Returns quietly when all checks pass. `frameCountCleared` holds output stream indexes for which
// a lower frame count is accepted.
void MediaOutputPlan::verify(const MediaOutputSource& output, const std::set<int>& frameCountCleared) const
{
    const auto media = mediaMappings();
    if (playbackTuple && !playbackTuple->acceptsOutput(output, media))
        throw StateError(QStringLiteral("Output does not satisfy the playback tuple"));
    if (!matchesContainer(output, container))
        throw StateError(QStringLiteral("Output container differs from plan"));
    QList<const MediaOutputStream*> primaries;
    for (const MediaOutputStream& s : output.streams) {
        if (s.isPrimaryMedia())
            primaries << &s;
    }
    if (primaries.size() != media.size())
        throw StateError(QStringLiteral("Output lost or added streams"));
    // With equal counts and each output stream taken at most once, finishing the loop means that
    // no output stream is left unpaired.
    QList<bool> taken(primaries.size(), false);
    for (qsizetype i = 0; i < media.size(); ++i) {
        const MediaOutputMapping& m = media[i];
        const MediaOutputStream& s = m.stream;
        qsizetype found = -1;
        // Pairs by type and order: the first free stream of the type is the only one tried. Two
        // audio tracks that swapped places therefore fail if their descriptors differ.
        for (qsizetype j = 0; j < primaries.size(); ++j) {
            if (!taken[j] && primaries[j]->codecType == s.codecType) {
                found = j;
                break;
            }
        }
        if (found < 0 || !matchesDescriptor(m, *primaries[found]))
            throw StateError(QStringLiteral("Output stream ") + QString::number(i)
                             + QStringLiteral(" is missing, changed or ambiguous"));
        taken[found] = true;
        const MediaOutputStream& o = *primaries[found];
        if (o.codecType != QStringLiteral("video"))
            continue;
        const bool needs420 = playbackProfile || m.codec == QStringLiteral("libx264");
        // A copy keeps the rotation mark, while an encode must have it turned into the pixels. A
        // 1920x1080 source rotated by 90 has to be encoded as 1080x1920 with rotation 0.
        const bool rotationKept = m.codec == QStringLiteral("copy") ? o.rotation == s.rotation : o.rotation == 0;
        if ((needs420 && o.pixelFormat != QStringLiteral("yuv420p")) || displaySize(o) != displaySize(s) || !rotationKept)
            throw StateError(QStringLiteral("Output video profile or resolution changed"));
        if (o.frameCount == 0)
            throw StateError(QStringLiteral("Output video lost frames"));
        // Needs both counts; an unknown one passes. The exception is distinct from StateError's
        // plain text in that it carries both paths and stream indexes.
        if (o.frameCount && s.frameCount && *o.frameCount < *s.frameCount && frameCountCleared.count(o.index) == 0)
            throw MediaOutputFrameLossSuspected(inputs.value(m.input).path, s.index, output.path, o.index);
    }
    const auto expected = longestPlayed(inputs);
    if (!expected || *expected <= 0)
        return;
    const auto actual = output.playedDuration();
    // The slack is one percent plus one second, so 600 s may come out between 593 and 607 s. An
    // unknown output length fails once the expected one is known.
    if (!actual || std::fabs(*actual - *expected) > *expected * 0.01 + 1.0)
        throw StateError(QStringLiteral("Output duration changed or is unknown"));
}

qint64 MediaOutputPlan::estimateOutputBytes(qint64 inputBytes) const
{
    if (!encodes())
        return inputBytes;
    constexpr double kFloor = 67108864.0;
    // The cap is never below the floor, which keeps the final clamp valid. For inputs up to 8 MiB
    // the two are equal, so an encode is put at 64 MiB.
    const double cap = std::max(8.0 * double(inputBytes), kFloor);
    std::optional<double> duration;
    for (const MediaOutputSource& input : inputs) {
        const auto d = input.presentationDuration() ? input.presentationDuration() : input.duration;
        if (d && std::isfinite(*d) && *d > 0 && (!duration || *d > *duration))
            duration = d;
    }
    if (!duration)
        return static_cast<qint64>(cap);
    double bits = 0;
    bool unknownCopy = false;
    bool encodedVideo = false;
    for (const MediaOutputMapping& m : mediaMappings()) {
        const MediaOutputStream& s = m.stream;
        if (m.codec == QStringLiteral("copy")) {
            // A copied stream without a bit rate cannot be priced; the whole input size is added
            // once for all such streams.
            if (s.bitRate && *s.bitRate > 0)
                bits += double(*s.bitRate) * *duration;
            else
                unknownCopy = true;
        } else if (s.codecType != QStringLiteral("video")) {
            bits += double(audioBitrateKbps.value_or(320)) * 1000.0 * *duration;
        } else {
            if (!s.width || !s.height || *s.width < 1 || *s.height < 1)
                return static_cast<qint64>(cap);
            // A quarter of a bit per pixel: 1920x1080 at 30 fps for 60 s gives 933,120,000 bits,
            // about 117 MB. The lower bound of 1 keeps a reported rate of 0 from making the video
            // free.
            const double fps = std::max(1.0, s.averageFrameRate.value_or(s.realFrameRate.value_or(30.0)));
            bits += double(*s.width) * double(*s.height) * fps * *duration * 0.25;
            encodedVideo = true;
        }
    }
    double bytes = std::ceil(bits / 8.0 * 1.02) + 1048576.0;
    if (unknownCopy)
        bytes += double(inputBytes);
    if (encodedVideo)
        bytes = std::max(bytes, std::ceil(double(inputBytes) * 2.5));
    return static_cast<qint64>(std::min(std::max(bytes, kFloor), cap));
}

} // namespace korvel
