/*
 * Writes the filter graphs and the output modes that a plain filter chain cannot express.
 * filterComplex picks a single graph for blur, inset, split screen or watermark and ends it in the
 * label [vout], which the caller maps. The add functions append a whole mode each, codecs and
 * output path included, for music, cover image, GIF and WebP. Input numbers are fixed text in the
 * graphs, so the order of the -i options must match them: 0 is the main input, and further inputs
 * count from 1.
 */
#include "features/conversion/domain/ffmpeg_argument_parts.h"
#include "features/conversion/domain/ffmpeg_number_format.h"

#include <algorithm>

namespace korvel::ffmpeg_parts {

using ffmpeg_format::fixed;
using ffmpeg_format::real;

namespace {

// Ends in a comma so that another filter can follow directly: two entries a and b give "a,b,". An
// empty chain gives empty text, which avoids a stray comma in the graph.
QString chainPrefix(const QStringList& chain) {
    return chain.isEmpty() ? QString() : chain.join(QLatin1Char(',')) + QLatin1Char(',');
}

QString watermarkPlacement(const ConversionConfig& config) {
    // Free placement needs both coordinates and wins over the named corner. They are fractions of
    // the picture and mark the centre of the watermark: x of 0.5 on a 1920 wide picture with a 200
    // wide mark gives 960 - 100 = 860 as its left edge.
    if (config.watermarkX && config.watermarkY) {
        return QStringLiteral("overlay=x=(W*%1-w/2):y=(H*%2-h/2)")
            .arg(fixed(std::clamp(*config.watermarkX, 0.0, 1.0), 4),
                 fixed(std::clamp(*config.watermarkY, 0.0, 1.0), 4));
    }
    switch (config.watermarkPosition.value_or(WatermarkPosition::bottomRight)) {
    case WatermarkPosition::topLeft:
        return QStringLiteral("overlay=10:10");
    case WatermarkPosition::topRight:
        return QStringLiteral("overlay=W-w-10:10");
    case WatermarkPosition::bottomLeft:
        return QStringLiteral("overlay=10:H-h-10");
    case WatermarkPosition::center:
        return QStringLiteral("overlay=(W-w)/2:(H-h)/2");
    case WatermarkPosition::bottomRight:
        break;
    }
    return QStringLiteral("overlay=W-w-10:H-h-10");
}

QString watermarkGraph(const ConversionConfig& config, const QString& suffix, const QString& outLabel) {
    QString graph;
    QString inputs = QStringLiteral("[0:v][1:v]");
    if (config.watermarkScale && *config.watermarkScale > 0) {
        // scale2ref measures the mark against the video: iw is the video's width, mdar the mark's
        // own aspect ratio. A scale of 0.2 on 1920 gives a width of 384, and a 2:1 mark becomes
        // 192 high. The video comes out again as [base], which is why the overlay inputs change
        // below.
        graph = QStringLiteral("[1:v][0:v]scale2ref=w=iw*%1:h=ow/mdar[wm][base];")
                    .arg(fixed(*config.watermarkScale, 4));
        inputs = QStringLiteral("[base][wm]");
    }
    // The suffix runs after the overlay, so crop, scale and the other filters act on picture and
    // watermark together. The blur and inset graphs do the reverse and filter the picture first.
    return graph + inputs + watermarkPlacement(config) + suffix + outLabel;
}

// boxblur refuses a radius above half the region's smaller side, so the
// radius is capped by the region it blurs.
QString blurGraph(const BlurRegion& b, const QStringList& chain) {
    const QString box = QStringLiteral("crop=%1:%2:%3:%4").arg(b.width).arg(b.height).arg(b.x).arg(b.y);
    QString effect;
    if (b.type == QStringLiteral("pixelate")) {
        // Shrinking by n and enlarging without smoothing leaves blocks of about n pixels. The
        // added 1 keeps n at 2 or more, since dividing by 1 would change nothing. Strength 9 gives
        // n = 10, so a 200x100 region goes through 20x10.
        const qint64 n = std::clamp<qint64>(b.strength, 1, 19) + 1;
        effect =
            QStringLiteral("scale=iw/%1:ih/%1,scale=%2:%3:flags=neighbor").arg(n).arg(b.width).arg(b.height);
    } else {
        const qint64 s = std::clamp<qint64>(b.strength, 1, 20);
        // Chroma planes can be smaller than the luma plane, so each has its own cap. The single
        // quotes keep the commas inside min() from being read as filter separators.
        effect =
            QStringLiteral("boxblur=luma_radius='min(%1,min(w,h)/2)':chroma_radius='min(%1,min(cw,ch)/2)'")
                .arg(s);
    }
    // The chain runs before the split, so the region's coordinates refer to the picture after
    // crop, rotate and scale. The blurred piece is laid back at the same x and y it was cut from.
    return QStringLiteral("[0:v]") + chainPrefix(chain) + QStringLiteral("split[main][blur];[blur]") + box +
           QLatin1Char(',') + effect +
           QStringLiteral("[blurred];[main][blurred]overlay=%1:%2[vout]").arg(b.x).arg(b.y);
}

QString pipGraph(const PipConfig& pip, const QStringList& chain) {
    QString placement = QStringLiteral("W-w-10:H-h-10");
    if (pip.position == QStringLiteral("topLeft"))
        placement = QStringLiteral("10:10");
    else if (pip.position == QStringLiteral("topRight"))
        placement = QStringLiteral("W-w-10:10");
    else if (pip.position == QStringLiteral("bottomLeft"))
        placement = QStringLiteral("10:H-h-10");
    // The null filter gives the [main] label something to attach to when the chain is empty. The
    // inset scales by its own width, not the main picture's: 1280x720 at 0.25 becomes 320x180, and
    // -2 keeps the height even.
    return QStringLiteral("[0:v]") + chainPrefix(chain) + QStringLiteral("null[main];[1:v]scale=iw*") +
           real(pip.scale) + QStringLiteral(":-2[pip];[main][pip]overlay=") + placement +
           QStringLiteral("[vout]");
}

QString splitScreenGraph(const SplitScreenConfig& split) {
    const qsizetype n = split.filePaths.size();
    // The four inputs fill the grid row by row: top left, top right, bottom left, bottom right,
    // with offsets taken from the size of input 0. A grid of another count falls through to the
    // side-by-side stack.
    if (split.layout == QStringLiteral("grid") && n == 4)
        return QStringLiteral("[0:v][1:v][2:v][3:v]xstack=inputs=4:layout=0_0|w0_0|0_h0|w0_h0[vout]");
    QString labels;
    for (qsizetype i = 0; i < n; ++i)
        labels += QStringLiteral("[%1:v]").arg(i);
    // ffmpeg's vstack requires inputs of equal width and hstack inputs of equal height.
    const QString stack =
        split.layout == QStringLiteral("vertical") ? QStringLiteral("vstack") : QStringLiteral("hstack");
    return labels + stack + QStringLiteral("=inputs=%1[vout]").arg(n);
}

// GIF and WebP: the preset's height number serves as the width.
QString animationWidth(const ConversionConfig& config) {
    const auto resolution = config.resolution;
    if (resolution == ResolutionOption::custom && config.customWidth)
        return QString::number(*config.customWidth);
    if (!resolution || *resolution == ResolutionOption::original || *resolution == ResolutionOption::custom)
        return QStringLiteral("480");
    return QString::number(resolutionHeight(*resolution));
}

} // namespace

bool hasWatermark(const ConversionConfig& config) {
    // Coordinates alone do not switch the watermark on; a named position must be set as well. The
    // input list and the graph choice both ask here, so they agree on whether input 1 is a
    // watermark.
    return config.watermarkPath && config.watermarkPosition;
}

bool isGraphRun(const ConversionConfig& config) {
    return config.blurRegion || config.pipConfig || config.splitScreen || hasWatermark(config);
}

bool usesSplitScreenGraph(const ConversionConfig& config) {
    // Repeats the precedence of filterComplex, where blur and inset win over a split screen. The
    // two must change together, or inputs would be added that no graph reads.
    return config.splitScreen && !config.blurRegion && !config.pipConfig;
}

// Call it only when isGraphRun holds: the last branch assumes a watermark and reads input 1
// without asking.
QString filterComplex(const ConversionConfig& config, const QStringList& videoChain) {
    if (config.blurRegion)
        return blurGraph(*config.blurRegion, videoChain);
    if (config.pipConfig)
        return pipGraph(*config.pipConfig, videoChain);
    if (config.splitScreen)
        return splitScreenGraph(*config.splitScreen);
    const QString suffix =
        videoChain.isEmpty() ? QString() : QLatin1Char(',') + videoChain.join(QLatin1Char(','));
    return watermarkGraph(config, suffix, QStringLiteral("[vout]"));
}

void addMusicArgs(QStringList& args, const ConversionConfig& config, const QString& outputPath,
                  std::optional<std::chrono::milliseconds> duration) {
    // The music repeats without end, so the output is bounded by the first input in amix and by
    // -shortest.
    args << QStringLiteral("-stream_loop") << QStringLiteral("-1") << QStringLiteral("-i")
         << *config.musicPath;
    const double volume = std::clamp(config.musicVolume.value_or(0.3), 0.0, 4.0);
    const double fade = std::clamp(config.fadeSeconds.value_or(0.0), 0.0, 30.0);
    const double seconds = duration ? double(duration->count()) / 1000.0 : 0.0;
    // The fade-out is added only if both fades fit without touching. A 3 second fade on 60 seconds
    // starts its fade-out at 57; on 6 seconds only the fade-in remains. An unknown duration counts
    // as 0 and gives no fade-out.
    const bool fadesOut = fade > 0 && seconds > 2 * fade;
    const QString outStart = fixed(seconds - fade, 2);
    QString musicFades;
    if (fade > 0) {
        musicFades = QStringLiteral(",afade=t=in:st=0:d=") + fixed(fade, 2);
        if (fadesOut)
            musicFades += QStringLiteral(",afade=t=out:st=%1:d=%2").arg(outStart, fixed(fade, 2));
    }
    QString graph = QStringLiteral("[1:a]volume=") + fixed(volume, 3) + musicFades;
    // normalize=0 stops amix from turning both sounds down, so the chosen music volume holds
    // against the original.
    graph += config.musicReplace ? QStringLiteral("[a]")
                                 : QStringLiteral("[m];[0:a][m]amix=inputs=2:duration=first:normalize=0[a]");
    // Fading the picture forces an encode. Otherwise the video is copied, and the optional map
    // accepts an input that has none.
    const bool fadesPicture = config.fadeVideo && fade > 0;
    if (fadesPicture) {
        graph += QStringLiteral(";[0:v]fade=t=in:st=0:d=") + fixed(fade, 2);
        if (fadesOut)
            graph += QStringLiteral(",fade=t=out:st=%1:d=%2").arg(outStart, fixed(fade, 2));
        graph += QStringLiteral("[v]");
    }
    args << QStringLiteral("-filter_complex") << graph;
    if (fadesPicture)
        args << QStringLiteral("-map") << QStringLiteral("[v]") << videoCodecArgs(config);
    else
        args << QStringLiteral("-map") << QStringLiteral("0:v?") << QStringLiteral("-c:v")
             << QStringLiteral("copy");
    // webm carries Opus or Vorbis only: a configuration that asks for Opus gets it.
    const bool opus = config.audioCodec == AudioCodecOption::opus;
    args << QStringLiteral("-map") << QStringLiteral("[a]") << QStringLiteral("-c:a")
         << (opus ? QStringLiteral("libopus") : QStringLiteral("aac"))
         << QStringLiteral("-b:a") << QStringLiteral("%1k").arg(config.audioBitrate.value_or(192))
         << QStringLiteral("-shortest") << faststart(config, true) << outputPath;
}

// -shortest alone lets the looped picture run on for seconds past the sound
// through a filter graph, so a known duration bounds the output too.
void addCoverImageArgs(QStringList& args, const ConversionConfig& config, const QString& outputPath,
                       std::optional<std::chrono::milliseconds> duration) {
    // Any image is fitted inside 1920x1080 and padded: a 1000x1000 cover becomes 1080x1080 with
    // 420 pixels on the left and right. The sound is mapped without a question mark, so an input
    // without sound fails.
    args << QStringLiteral("-loop") << QStringLiteral("1") << QStringLiteral("-i") << *config.coverImagePath
         << QStringLiteral("-filter_complex")
         << QStringLiteral(
                "[1:v]scale=1920:1080:force_original_aspect_ratio=decrease,pad=1920:1080:(ow-iw)/2:"
                "(oh-ih)/2,setsar=1,fps=10,format=yuv420p[v]")
         << QStringLiteral("-map") << QStringLiteral("[v]") << QStringLiteral("-map") << QStringLiteral("0:a")
         << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
         << QStringLiteral("medium") << QStringLiteral("-crf") << QString::number(config.crf.value_or(20))
         << QStringLiteral("-tune") << QStringLiteral("stillimage") << QStringLiteral("-c:a")
         << QStringLiteral("aac") << QStringLiteral("-b:a") << QStringLiteral("192k")
         << QStringLiteral("-shortest");
    if (duration && duration->count() > 0)
        args << QStringLiteral("-t") << ffmpeg_format::milliseconds(duration->count());
    args << QStringLiteral("-movflags") << QStringLiteral("+faststart") << outputPath;
}

void addGifArgs(QStringList& args, const ConversionConfig& config, const QString& outputPath) {
    // The frames are split because the palette has to be computed from the whole clip before
    // paletteuse can apply it to the second copy. With neither fps nor resolution set, the result
    // is 15 frames per second at a width of 480. A -loop of 0 repeats forever.
    args << QStringLiteral("-filter_complex")
         << QStringLiteral(
                "fps=%1,scale=%2:-1:flags=lanczos,split[s0][s1];[s0]palettegen[p];[s1][p]paletteuse")
                .arg(config.fps.value_or(15))
                .arg(animationWidth(config))
         << QStringLiteral("-loop") << QStringLiteral("0") << outputPath;
}

void addAnimatedWebpArgs(QStringList& args, const ConversionConfig& config, const QString& outputPath) {
    args << QStringLiteral("-vf")
         << QStringLiteral("fps=%1,scale=%2:-1").arg(config.fps.value_or(15)).arg(animationWidth(config))
         << QStringLiteral("-c:v") << QStringLiteral("libwebp") << QStringLiteral("-lossless")
         << QStringLiteral("0") << QStringLiteral("-quality") << QString::number(config.crf.value_or(75))
         << QStringLiteral("-loop") << QStringLiteral("0") << outputPath;
}

} // namespace korvel::ffmpeg_parts
