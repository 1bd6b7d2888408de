/*
 * Builds the path a new conversion job writes to. The input gives the folder and stem, the
 * configuration gives the extension and a short label, and a custom name, folder or suffix from
 * the caller takes precedence over them. The finished candidate then goes to the caller's isFree
 * test, which alone decides whether a path is taken, and numbered variants follow until one
 * passes. A path is only tested here, not created or claimed, so the caller has to claim the
 * result before asking for the next one.
 */
#include "features/conversion/domain/conversion_output_naming.h"

#include <QDir>
#include <QFileInfo>

namespace korvel {

namespace {

// Thumbnails are tested before subtitles, the same order as in conversionJobLabel, so the label
// and the extension describe the same kind of job. Any image setting other than "png" gives "jpg".
QString conversionTargetExtension(const ConversionConfig& config) {
    if (config.extractThumbnail)
        return config.framesImageExt == QStringLiteral("png") ? QStringLiteral("png") : QStringLiteral("jpg");
    if (config.extractSubtitles)
        return QStringLiteral("srt");
    return outputFormatExtension(config.outputFormat);
}

// The label of an ordinary job, the first option that applies.
QString conversionEffectLabel(const ConversionConfig& config) {
    struct Rule {
        bool applies;
        const char* label;
    };
    // The row order is the precedence: a job that both denoises and crops is called "denoised".
    // Moving a row changes the names of jobs with several options.
    const Rule rules[] = {
        {config.stabilize, "stabilized"},
        {config.denoise, "denoised"},
        {config.rotate.has_value(), "rotated"},
        {config.crop.has_value(), "cropped"},
        {config.removeAudio, "noaudio"},
        {config.watermarkPath.has_value(), "watermarked"},
        {config.subtitlePath.has_value(), "subtitled"},
        {config.colorEffect.has_value(), "graded"},
        {config.hdrToSdr, "sdr"},
        {config.deinterlace, "deinterlaced"},
        {config.reverse, "reversed"},
        {config.sharpen, "sharpened"},
        {config.negate, "inverted"},
        {config.volumeDb.has_value(), "volume"},
        {config.audioEqPreset.has_value(), "eq"},
        {config.audioCompressor, "compressed"},
        {config.letterbox.has_value(), "letterbox"},
    };
    for (const Rule& rule : rules) {
        if (rule.applies)
            return QString::fromLatin1(rule.label);
    }
    // These labels are built from values, so they come after the fixed table: three loops give
    // "loop3x", and a layout "5.1" gives "5_1".
    if (const auto loops = config.loopCount)
        return QStringLiteral("loop%1x").arg(*loops);
    if (const auto layout = config.channelLayout)
        return QString(*layout).replace(QLatin1Char('.'), QLatin1Char('_'));
    if (config.brightness.has_value() || config.contrast.has_value())
        return QStringLiteral("adjusted");
    return QStringLiteral("converted");
}

// The job kinds that decide the whole output outrank single effects: a trimmed and rotated job is
// "trimmed". The cast drops the fraction of a thumbnail time, so 12.7 gives "thumb_12s".
QString conversionJobLabel(const ConversionConfig& config) {
    if (config.extractThumbnail)
        return QStringLiteral("thumb_%1s").arg(qint64(config.thumbnailTimestamp.value_or(0)));
    if (config.extractSubtitles)
        return QStringLiteral("subtitles_%1").arg(config.subtitleTrackIndex.value_or(0));
    if (config.isConcat())
        return QStringLiteral("merged");
    if (config.trim)
        return QStringLiteral("trimmed");
    return conversionEffectLabel(config);
}

// The plain name is tried before any number is added, so the first job gets no "_1".
QString firstFreeConversionTarget(const QString& candidate, bool isFolder, const OutputTargetFree& isFree) {
    return isFree(candidate) ? candidate : nextAvailableOutputTarget(candidate, isFolder, isFree);
}

// Turns the user's text into a single file name: separators and reserved characters become "_", so
// "a/b?" gives "a_b_". Missing text, or text of dots alone, comes out empty, which the caller
// reads as no custom name.
QString conversionCustomName(const std::optional<QString>& customName) {
    QString name = customName.value_or(QString()).trimmed();
    for (const QChar c : QStringLiteral("<>:\"/\\|?*"))
        name.replace(c, QLatin1Char('_'));
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
}

} // namespace

// Meant for comparing, not for opening: on a case-sensitive file system the lower-cased path may
// name another file. "/v/./Clip.MP4" becomes "/v/clip.mp4".
QString outputTargetKey(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toLower();
}

QString normalizeSplitOutputPath(const QString& path) {
    const QFileInfo info(path);
    if (info.suffix().isEmpty())
        return path;
    // Only the last extension goes: "/v/my.clip.mp4" becomes "/v/my.clip".
    return QDir(info.path()).filePath(info.completeBaseName());
}

QString nextAvailableOutputTarget(const QString& path, bool isFolder, const OutputTargetFree& isFree) {
    const QFileInfo info(path);
    // A folder keeps its whole name as the stem, since a dot there starts no extension: "ep.1"
    // stays "ep.1", while the file "ep.1.mp4" splits into "ep.1" and ".mp4".
    const QString extension = isFolder || info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = isFolder ? info.fileName() : info.completeBaseName();
    const QDir folder(info.path());
    // The loop has no upper limit, so isFree must accept some candidate in the end.
    for (int n = 1;; ++n) {
        const QString candidate = folder.filePath(QStringLiteral("%1_%2%3").arg(stem).arg(n).arg(extension));
        if (isFree(candidate))
            return candidate;
    }
}

QString generateOutputPath(const QString& inputPath, const ConversionConfig& config,
                           const std::optional<QString>& customName, const std::optional<QString>& outputDir,
                           const std::optional<QString>& suffix, const OutputTargetFree& isFree) {
    const QFileInfo input(inputPath);
    const QDir folder(outputDir.value_or(input.path()));
    const QString stem = input.completeBaseName();
    const QString extension = conversionTargetExtension(config);
    const bool split = config.isSplit();

    // A usable custom name settles the target alone: the job label and the suffix play no part. A
    // split job gets a folder, hence no extension.
    if (const QString name = conversionCustomName(customName); !name.isEmpty()) {
        const QString target = split ? folder.filePath(name) : folder.filePath(name + QLatin1Char('.') + extension);
        return firstFreeConversionTarget(target, split, isFree);
    }
    if (split) {
        const QString kind = config.splitAsFrames ? QStringLiteral("frames") : QStringLiteral("segments");
        return firstFreeConversionTarget(folder.filePath(stem + QLatin1Char('_') + kind), true, isFree);
    }
    QString label = conversionJobLabel(config);
    // A suffix replaces the label, not the stem, and an empty one leaves the label alone. Cropping
    // "/v/clip.mov" to mkv gives "/v/clip_cropped.mkv", or "/v/clip_x.mkv" with the suffix "x".
    if (suffix && !suffix->isEmpty())
        label = *suffix;
    return firstFreeConversionTarget(folder.filePath(stem + QLatin1Char('_') + label + QLatin1Char('.') + extension),
                                     false, isFree);
}

} // namespace korvel
