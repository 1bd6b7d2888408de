/*
 * Picks how several files become one output: joined audio, a picture join that copies the streams,
 * or a full re-encode. The extension decides whether a list is audio, while the probes decide
 * whether copying will do. buildConfig tries the cheap copy first and falls back to encoding when
 * the files differ, a probe is missing or a crossfade is wanted. It holds no state, and the list
 * helpers return new values rather than changing the caller's.
 */
#include "features/studio/domain/studio_merge.h"

#include <QFileInfo>
#include <algorithm>

namespace korvel {

namespace {

QString extensionOf(const QString& path) { return QFileInfo(path).suffix().toLower(); }

// Callers dereference the probes, front() included, once this has passed, so it has to stay first
// in their && chains. A lone probe counts as not enough.
bool allPresent(const QList<std::optional<MediaInfo>>& probes) {
    return probes.size() >= 2 && std::all_of(probes.begin(), probes.end(), [](const auto& p) { return p.has_value(); });
}

// Rounds up, so 1079 becomes 1080 and no source is larger than the frame. H.264 in the usual 4:2:0
// format needs even sides.
qint64 evenAtLeast(qint64 value) { return value % 2 == 0 ? value : value + 1; }

// Width and height are maximised separately: 1920x1080 joined with 1080x1920 gives a 1920x1920
// frame.
ConversionConfig mergeReencoded(const MergeOptions& options, const QList<std::optional<MediaInfo>>& probes) {
    qint64 w = 0;
    qint64 h = 0;
    bool everyHasAudio = true;
    for (const std::optional<MediaInfo>& p : probes) {
        w = std::max(w, p ? p->width.value_or(0) : 0);
        h = std::max(h, p ? p->height.value_or(0) : 0);
        // One silent or unprobed file is enough to drop the sound of the whole output.
        everyHasAudio = everyHasAudio && p && p->hasAudio;
    }
    // If either side is unknown in every probe, both are replaced, so a known width is not paired
    // with a made-up height.
    if (w < 1 || h < 1) {
        w = 1280;
        h = 720;
    }
    ConversionConfig config;
    config.outputFormat = OutputFormat::mp4;
    config.videoCodec = VideoCodecOption::h264;
    config.crf = 20;
    config.encoderPreset = QStringLiteral("medium");
    config.customWidth = evenAtLeast(w);
    config.customHeight = evenAtLeast(h);
    config.audioCodec = AudioCodecOption::aac;
    config.audioBitrate = 192;
    config.removeAudio = !everyHasAudio;
    if (options.crossfade) {
        config.concatWithTransition = true;
        config.transitionDuration = options.crossfadeSeconds;
    }
    return config;
}

bool sameAsFirst(const MediaInfo& a, const MediaInfo& first) {
    return a.videoCodec == first.videoCodec && a.width == first.width && a.height == first.height &&
           a.audioCodec == first.audioCodec && a.hasAudio == first.hasAudio;
}

} // namespace

// An empty list is not audio, and one unknown extension makes the whole list non-audio.
bool StudioMerge::isAudio(const QStringList& files) {
    if (files.isEmpty())
        return false;
    for (const QString& f : files) {
        const std::optional<OutputFormat> format = outputFormatFromExtension(extensionOf(f));
        if (!format || outputFormatCategory(*format) != OutputFormatCategory::audio)
            return false;
    }
    return true;
}

// Keeps its own list of audio extensions, apart from the format lookup in isAudio, so a format
// added there does not change the icon here. A name without an extension gets "movie".
QString StudioMerge::kindIcon(const QString& path) {
    static const QStringList audio = {"mp3", "aac", "flac", "wav", "ogg", "opus", "m4a", "wma", "aiff"};
    const QString ext = extensionOf(path);
    if (audio.contains(ext))
        return QStringLiteral("audiotrack");
    if (ext == u"gif" || ext == u"webp")
        return QStringLiteral("image");
    return QStringLiteral("movie");
}

// Works on its own copy. Index 0 with delta 2 turns a, b, c into b, c, a.
QStringList StudioMerge::moved(QStringList files, qsizetype index, int delta) {
    const qsizetype to = index + delta;
    if (index >= 0 && index < files.size() && to >= 0 && to < files.size())
        files.move(index, to);
    return files;
}

// Audio lists pass without a look at the probes; in other lists a missing probe fails like one
// without video.
bool StudioMerge::canJoin(const QStringList& files, const QList<std::optional<MediaInfo>>& probes) {
    if (isAudio(files))
        return true;
    return std::all_of(probes.begin(), probes.end(), [](const auto& p) { return p && p->hasVideo; });
}

ConversionConfig StudioMerge::buildConfig(const MergeOptions& options, const QList<std::optional<MediaInfo>>& probes) {
    ConversionConfig config;
    // value(0) and mid(1) both accept an empty list, giving an empty name and no rest.
    const QString first = options.files.value(0);
    const QStringList rest = options.files.mid(1);
    const std::optional<OutputFormat> own = outputFormatFromExtension(extensionOf(first));
    if (isAudio(options.files)) {
        const bool sameCodec = allPresent(probes) && std::all_of(probes.begin(), probes.end(), [&](const auto& p) {
                                   return p->audioCodec == probes.front()->audioCodec;
                               });
        if (sameCodec) {
            config.outputFormat = own.value_or(OutputFormat::m4a);
            config.videoCodec = VideoCodecOption::copy;
            config.audioCodec = AudioCodecOption::copy;
        } else {
            // AAC fits only its own or an mp4-family container: any other first format gives m4a.
            config.outputFormat = own == OutputFormat::aac ? OutputFormat::aac : OutputFormat::m4a;
            config.audioCodec = AudioCodecOption::aac;
            config.audioBitrate = 192;
            config.removeVideo = true;
        }
    } else if (!options.crossfade && allPresent(probes) &&
               std::all_of(probes.begin(), probes.end(), [&](const auto& p) { return sameAsFirst(*p, *probes.front()); })) {
        // Two files alike in codecs, size and sound land here and are not encoded again. Asking
        // for a crossfade sends the same pair to mergeReencoded, since blending needs decoded
        // frames.
        config.outputFormat = own.value_or(OutputFormat::mp4);
        config.videoCodec = VideoCodecOption::copy;
        config.audioCodec = AudioCodecOption::copy;
    } else {
        config = mergeReencoded(options, probes);
    }
    // Set after the branches because the re-encode route replaces the whole config.
    config.concatFiles = rest;
    return config;
}

} // namespace korvel
