/*
 * Holds the fixed table of playback combinations and decides, from stream facts, whether a stream
 * or a finished file fits one of them. A source picture goes through acceptsVideo, which pairs a
 * size and rate check with videoFormat, and sound goes through acceptsAudio. A produced file goes
 * through acceptsOutput, which reuses the format and audio checks and adds the container and codec
 * tags. encodingLevel picks a level for a re-encoded picture, and acceptsOutput calls it too, so
 * that the file may carry that level. A missing frame size or sample rate leads to refusal.
 */
#include "features/media_output/domain/playback_output_tuple.h"

#include "features/media_output/domain/media_output_plan.h"

#include <cmath>

namespace korvel {
namespace {
using T = PlaybackPlatformTarget;

// Neither side may pass longest and at least one must stay within shorter, so an upright 1080x1920
// frame fits 1920x1080 while 1920x1200 does not.
struct Limits {
    double longest;
    double shorter;
    double fps;
};

// maxSize is per frame and maxRate per second, counted in 16x16 macroblocks for H.264 and in luma
// samples for HEVC. Rows must stay in rising order, because encodingLevel takes the first that
// fits.
struct LevelLimit {
    int level;
    double maxSize;
    double maxRate;
};

constexpr LevelLimit kH264Levels[] = {{31, 3600, 108000},     {32, 5120, 216000},     {40, 8192, 245760},
                                      {41, 8192, 245760},     {42, 8704, 522240},     {50, 22080, 589824},
                                      {51, 36864, 983040},    {52, 36864, 2073600},   {60, 139264, 4177920},
                                      {61, 139264, 8355840},  {62, 139264, 16711680}};
constexpr LevelLimit kHevcLevels[] = {{93, 983040, 33177600},      {120, 2228224, 66846720},
                                      {123, 2228224, 133693440},   {150, 8912896, 267386880},
                                      {153, 8912896, 534773760},   {156, 8912896, 1069547520},
                                      {180, 35651584, 1069547520}, {183, 35651584, 2139095040},
                                      {186, 35651584, 4278190080.0}};

Limits limitsOf(const PlaybackOutputTuple& t)
{
    // Tested before the target, so HEVC is held to 1280x720 at 30 even on macOS, where H.264 may
    // reach 3840x2160 at 60.
    if (t.videoCodec == QStringLiteral("hevc"))
        return {1280, 720, 30};
    if (t.target == T::android)
        return t.videoCodec == QStringLiteral("vp9") ? Limits{1920, 1080, 30} : Limits{1280, 720, 30};
    if (t.target == T::windows)
        return {4096, 2304, 60};
    if (t.target == T::macos)
        return {3840, 2160, 60};
    return {1920, 1080, 30};
}

double sizeOf(const std::optional<qint64>& v) { return v ? double(*v) : 0.0; }

// An absent or zero rate fails. The slack of 0.05 lets a measured 30.03 pass a limit of 30.
bool rateWithin(const std::optional<double>& rate, double limit) { return rate && *rate > 0 && *rate <= limit + 0.05; }
} // namespace

// Gives for example windows-mp4-h264-aac. keepOnly is not part of it, so tuples that differ only
// there would share an id.
QString PlaybackOutputTuple::id() const
{
    return toString(target) + QLatin1Char('-') + container + QLatin1Char('-') + videoCodec + QLatin1Char('-') + audioCodec;
}

const QList<PlaybackOutputTuple>& PlaybackOutputTuple::all()
{
    // Built once on first use and kept until the process ends, so the returned reference stays
    // valid. The loops add 12 Apple entries to the 10 written out.
    static const QList<PlaybackOutputTuple> tuples = [] {
        QList<PlaybackOutputTuple> list;
        const auto add = [&](T target, const char* container, const char* video, const char* audio, bool keep = false) {
            list.append({target, QString::fromLatin1(container), QString::fromLatin1(video), QString::fromLatin1(audio), keep});
        };
        add(T::android, "mp4", "h264", "aac");
        add(T::android, "mkv", "vp9", "opus");
        add(T::android, "mkv", "vp9", "vorbis");
        add(T::android, "webm", "vp9", "opus");
        add(T::android, "webm", "vp9", "vorbis");
        add(T::windows, "mp4", "h264", "aac");
        add(T::windows, "mov", "h264", "aac");
        add(T::windows, "m4v", "h264", "aac");
        // The true marks a keepOnly entry, which acceptsVideo judges by keepsAsIs instead of
        // videoShape.
        add(T::windows, "mp4", "vp9", "aac", true);
        add(T::windows, "mp4", "av1", "aac", true);
        for (const T target : {T::macos, T::ios}) {
            for (const char* video : {"h264", "hevc"}) {
                for (const char* container : {"mp4", "mov", "m4v"})
                    add(target, container, video, "aac");
            }
        }
        return list;
    }();
    return tuples;
}

int PlaybackOutputTuple::maxLevel() const
{
    // This is level 3.1 on the HEVC scale of 30 per level; the numbers below use the H.264 scale
    // of 10. VP9 and AV1 get a number too, but videoFormat ignores it for them.
    if (videoCodec == QStringLiteral("hevc"))
        return 93;
    switch (target) {
    case T::android:
        return 31;
    case T::windows:
        return 51;
    case T::macos:
        return 52;
    case T::ios:
        break;
    }
    return 41;
}

std::optional<QString> PlaybackOutputTuple::videoTag() const
{
    // No tag means acceptsOutput skips the tag checks, for sound as well as picture.
    if (target == T::android || !(container == QStringLiteral("mp4") || container == QStringLiteral("mov")
                                  || container == QStringLiteral("m4v")))
        return std::nullopt;
    if (videoCodec == QStringLiteral("hevc"))
        return QStringLiteral("hvc1");
    if (videoCodec == QStringLiteral("vp9"))
        return QStringLiteral("vp09");
    if (videoCodec == QStringLiteral("av1"))
        return QStringLiteral("av01");
    return QStringLiteral("avc1");
}

int PlaybackOutputTuple::encodingLevel(const MediaOutputStream& s) const
{
    const double w = sizeOf(s.width);
    const double h = sizeOf(s.height);
    double rate = s.averageFrameRate.value_or(0);
    // The real rate replaces a lower average only up to twice its value: 50 over an average of 25
    // counts, while 90000 is ignored as implausible.
    if (s.realFrameRate && *s.realFrameRate > rate && *s.realFrameRate <= 2 * rate)
        rate = *s.realFrameRate;
    const bool hevc = videoCodec == QStringLiteral("hevc");
    const int floor = hevc ? 93 : target == T::android ? 31 : target == T::ios ? 41 : 51;
    // Without a usable size or rate nothing can be looked up, and the tables do not cover VP9 or
    // AV1.
    if (videoCodec == QStringLiteral("vp9") || videoCodec == QStringLiteral("av1") || w <= 0 || h <= 0 || rate <= 0)
        return floor;
    if (hevc) {
        const double size = w * h;
        for (const LevelLimit& l : kHevcLevels) {
            if (l.level >= floor && l.maxSize >= size && l.maxRate >= size * rate)
                return l.level;
        }
        return 186;
    }
    // Partial macroblocks count as whole ones. On iOS 1920x1080 gives 120 x 68 = 8160; at 30
    // frames that is 244800 a second and fits level 41, at 60 it is 489600 and needs 42.
    const double size = std::ceil(w / 16) * std::ceil(h / 16);
    for (const LevelLimit& l : kH264Levels) {
        if (l.level >= floor && l.maxSize >= size && l.maxRate >= size * rate)
            return l.level;
    }
    // Nothing fitted, so the highest level in the table is returned even though the stream exceeds
    // it.
    return 62;
}

bool PlaybackOutputTuple::acceptsH264Profile(const std::optional<QString>& profile) const
{
    // An absent profile equals none of these names and is refused.
    if (profile == QStringLiteral("Constrained Baseline") || profile == QStringLiteral("Baseline")
        || profile == QStringLiteral("Main"))
        return true;
    return profile == QStringLiteral("High") && target != T::android;
}

bool PlaybackOutputTuple::videoShape(const MediaOutputStream& s) const
{
    const Limits limits = limitsOf(*this);
    const double w = sizeOf(s.width);
    const double h = sizeOf(s.height);
    if (w < 1 || h < 1 || w > limits.longest || h > limits.longest || (w > limits.shorter && h > limits.shorter))
        return false;
    if (!rateWithin(s.averageFrameRate, limits.fps))
        return false;
    // The frame rate is known to be present after the check above. The macroblock rate binds
    // before the size limit does: 3840x2160 is 32400 blocks, so 30 frames (972000) pass and 60 do
    // not.
    if (target == T::windows
        && (std::ceil(w / 16) * std::ceil(h / 16) * *s.averageFrameRate > 983040 || w < 48 || h < 48))
        return false;
    // The real rate may be absent, but if given it must meet the same limit as the average.
    return !s.realFrameRate || rateWithin(s.realFrameRate, limits.fps);
}

bool PlaybackOutputTuple::keepsAsIs(const MediaOutputStream& s, bool keepDeviceCodecOff,
                                    const DevicePlaybackFacts& device) const
{
    if (keepDeviceCodecOff || !s.width || !s.height || *s.width <= 0 || *s.height <= 0)
        return false;
    const double longer = double(std::max(*s.width, *s.height));
    const double shorter = double(std::min(*s.width, *s.height));
    // Frames beyond this size are kept whatever their rate or the device facts; 4096x2304 itself
    // is not beyond it.
    if (longer > 4096 || shorter > 2304)
        return true;
    // Smaller frames are kept only as VP9, and only when both device facts hold. AV1 at 3840x2160
    // therefore returns false.
    return videoCodec == QStringLiteral("vp9") && device.vp9Player && device.vp9GpuUhd && longer <= 3840
        && shorter <= 2160 && rateWithin(s.averageFrameRate, 60);
}

bool PlaybackOutputTuple::videoFormat(const MediaOutputStream& s, int levelCap) const
{
    if (s.codecName != videoCodec)
        return false;
    // Must come before the general pixel format test, which would turn away the 10-bit format
    // allowed here.
    if (videoCodec == QStringLiteral("av1"))
        return (s.pixelFormat == QStringLiteral("yuv420p") || s.pixelFormat == QStringLiteral("yuv420p10le"))
            && s.profile == QStringLiteral("Main");
    if (s.pixelFormat != QStringLiteral("yuv420p"))
        return false;
    if (videoCodec == QStringLiteral("vp9"))
        return s.profile == QStringLiteral("Profile 0");
    if (videoCodec == QStringLiteral("hevc") ? s.profile != QStringLiteral("Main") : !acceptsH264Profile(s.profile))
        return false;
    // An unknown level is refused, since it cannot be compared with the cap.
    return s.level && *s.level <= levelCap;
}

bool PlaybackOutputTuple::acceptsVideo(const MediaOutputStream& s, bool keepDeviceCodecOff,
                                       const DevicePlaybackFacts& device) const
{
    const bool shape = keepOnly ? keepsAsIs(s, keepDeviceCodecOff, device) : videoShape(s);
    return shape && videoFormat(s, maxLevel());
}

bool PlaybackOutputTuple::audioShape(const MediaOutputStream& s) const
{
    static const QList<qint64> rates{8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    if (!s.sampleRate || !rates.contains(*s.sampleRate) || !s.channelLayout || !s.channels)
        return false;
    const QString layout = *s.channelLayout;
    // Zero stands for a layout that is not accepted, and the final test turns it into a refusal.
    int count = layout == QStringLiteral("mono") ? 1 : layout == QStringLiteral("stereo") ? 2 : 0;
    if (audioCodec == QStringLiteral("aac") && (target == T::android || target == T::windows)) {
        if (layout == QStringLiteral("5.0"))
            count = 5;
        else if (layout == QStringLiteral("5.1"))
            count = 6;
    }
    // Layout and channel count must agree: 5.1 with 6 channels passes for AAC on Windows, but not
    // on macOS, where count stays 0.
    return count > 0 && count == *s.channels;
}

bool PlaybackOutputTuple::acceptsAudio(const MediaOutputStream& s) const
{
    if (s.codecName != audioCodec || !audioShape(s))
        return false;
    if (audioCodec == QStringLiteral("aac") && s.profile != QStringLiteral("LC"))
        return false;
    // An unknown bit rate is refused on iOS; exactly 160000 still passes.
    if (target == T::ios && (!s.bitRate || *s.bitRate > 160000))
        return false;
    return audioCodec != QStringLiteral("opus") || s.sampleRate == 48000;
}

bool PlaybackOutputTuple::acceptsOutput(const MediaOutputSource& output,
                                        const QList<MediaOutputMapping>& mediaMappings) const
{
    // Re-encoded pictures may raise the cap above maxLevel. An H.264 encode of 1920x1080 at 30 for
    // Android needs level 40, so the cap goes from 31 to 40; copied streams leave it alone.
    int cap = maxLevel();
    for (const MediaOutputMapping& m : mediaMappings) {
        if (m.codec != QStringLiteral("copy") && m.stream.codecType == QStringLiteral("video") && !m.stream.attachedPicture)
            cap = std::max(cap, encodingLevel(m.stream));
    }
    if (!MediaOutputPlan::matchesContainer(output, container))
        return false;
    const auto tag = videoTag();
    for (const MediaOutputStream& s : output.streams) {
        // Cover pictures and streams that are neither video nor audio are not judged here.
        if (s.codecType == QStringLiteral("video") && !s.attachedPicture) {
            if (!videoFormat(s, cap) || (tag && s.codecTag != tag))
                return false;
        } else if (s.codecType == QStringLiteral("audio")) {
            if (!acceptsAudio(s) || (tag && s.codecTag != QStringLiteral("mp4a")))
                return false;
        }
    }
    return true;
}

} // namespace korvel
