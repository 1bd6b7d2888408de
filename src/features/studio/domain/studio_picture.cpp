/*
 * Builds the filters for cropping, turning and flipping a video, and for fitting it into a social
 * format. Crop rectangles are fractions of the frame as shown after the turns, and the helpers and
 * buildTransformConfig must agree on that. Both builders end in pictureConfig, which joins their
 * arguments to the shared video settings and the sound handling. The string conversions at the end
 * map the enums to names and back.
 */
#include "features/studio/domain/studio_picture.h"

#include "features/studio/domain/studio_outputs.h"
#include "features/studio/domain/studio_sound_out.h"

#include <cmath>

namespace korvel {

namespace {

// The picture editors keep the input's container and its sound where they can.
ConversionConfig pictureConfig(const StudioInput& input, QStringList args) {
    ConversionConfig config = StudioOutputs::reencodedVideo(input);
    config.extraArgs = std::move(args);
    StudioSoundOut::keepSound(config, input);
    return config;
}

// Gives crop sides that 4:2:0 video can hold. An odd result goes down, not up, so 607 becomes 606
// and the crop does not outgrow the frame.
qint64 roundedEven(double pixels) {
    const qint64 n = std::llround(pixels);
    return n % 2 ? n - 1 : n;
}

} // namespace

// Half a percent of slack lets a rectangle dragged almost to the edges count as the full frame; on
// a width of 1920 that is 9.6 pixels.
bool StudioPicture::cropActive(const TransformOptions& options) {
    const FrameRect& r = options.crop;
    return r.left > 0.005 || r.top > 0.005 || r.width() < 0.995 || r.height() < 0.995;
}

bool StudioPicture::hasCropRotate(const TransformOptions& options) {
    return options.turns != 0 || options.flipH || options.flipV || cropActive(options);
}

// A quarter turn swaps the sides, so 16:9 is shown as 9:16, while a half turn leaves the shape
// alone.
double StudioPicture::shownAspect(const TransformOptions& options, const StudioInput& input) {
    const double aspect = input.frameAspect();
    return options.turns % 2 ? 1.0 / aspect : aspect;
}

FrameRect StudioPicture::centeredCropRect(std::optional<double> ratio, const TransformOptions& options,
                                          const StudioInput& input) {
    if (!ratio || *ratio <= 0)
        return {};
    const double c = shownAspect(options, input);
    // The largest rectangle of that ratio fills one side of the frame. A square on 16:9 keeps the
    // full height and takes 1 / 1.778 = 0.5625 of the width, with 0.21875 left over on each side.
    const double w = *ratio >= c ? 1.0 : *ratio / c;
    const double h = *ratio >= c ? c / *ratio : 1.0;
    const double left = (1 - w) / 2;
    const double top = (1 - h) / 2;
    return {left, top, left + w, top + h};
}

bool StudioPicture::cropIsRatio(const TransformOptions& options, const StudioInput& input, double ratio) {
    // A full frame matches no ratio, not even its own, because nothing is being cropped.
    if (!cropActive(options))
        return false;
    const double h = options.crop.height();
    // Fractions are not a real shape until multiplied by the frame's aspect: 0.5625 / 1 * 1.778 is
    // 1, a square. A rectangle without height gives 0 and does not match.
    const double shown = h > 0 ? options.crop.width() / h * shownAspect(options, input) : 0;
    return std::abs(shown - ratio) / ratio < 0.01;
}

TransformOptions StudioPicture::turned(TransformOptions options, int quarterTurns) {
    // In C++ the remainder of a negative number is negative, so turning back from 0 gives -1;
    // adding 4 brings it to 3. The turns thus stay within 0..3, the values buildTransformConfig
    // tests for.
    options.turns = ((options.turns + quarterTurns) % 4 + 4) % 4;
    return options;
}

// The filters run in list order: flips, turn, crop. The crop comes last because its rectangle is
// measured on the turned picture, and swapping a flip with a quarter turn would mirror the other
// axis.
ConversionConfig StudioPicture::buildTransformConfig(const TransformOptions& options, const StudioInput& input) {
    QStringList filters;
    if (options.flipH)
        filters << QStringLiteral("hflip");
    if (options.flipV)
        filters << QStringLiteral("vflip");
    // transpose=1 is a quarter turn clockwise and transpose=2 one counter-clockwise, so three
    // quarters need only one filter.
    if (options.turns == 1)
        filters << QStringLiteral("transpose=1");
    else if (options.turns == 2)
        filters << QStringLiteral("transpose=1") << QStringLiteral("transpose=1");
    else if (options.turns == 3)
        filters << QStringLiteral("transpose=2");
    const qint64 w = input.mediaInfo ? input.mediaInfo->width.value_or(0) : 0;
    const qint64 h = input.mediaInfo ? input.mediaInfo->height.value_or(0) : 0;
    // The crop needs real pixels; without a probed size it is left out, while flips and turns
    // still apply.
    if (cropActive(options) && w > 0 && h > 0) {
        const bool odd = options.turns % 2;
        // The probe gives the size before the turn, so an odd number of turns swaps the sides.
        const double shownW = double(odd ? h : w);
        const double shownH = double(odd ? w : h);
        const FrameRect& r = options.crop;
        // The centred square on 1920x1080 comes out as crop=1080:1080:420:0.
        const qint64 cw = roundedEven(r.width() * shownW);
        const qint64 ch = roundedEven(r.height() * shownH);
        // Rounding can push the rectangle past the edge. The right half of a 1919-pixel width has
        // cw 960 and a left of 959.5 rounded to 960, one too many; the inner min brings it back to
        // 959.
        const qint64 cx = std::max<qint64>(std::min<qint64>(std::llround(r.left * shownW), qint64(shownW) - cw), 0);
        const qint64 cy = std::max<qint64>(std::min<qint64>(std::llround(r.top * shownH), qint64(shownH) - ch), 0);
        // A side that rounds to nothing drops the crop, not the conversion.
        if (cw > 0 && ch > 0)
            filters << QStringLiteral("crop=%1:%2:%3:%4").arg(cw).arg(ch).arg(cx).arg(cy);
    }
    return pictureConfig(input, {QStringLiteral("-vf"), filters.join(u',')});
}

FrameSize StudioPicture::targetSize(SocialTarget target) {
    switch (target) {
    case SocialTarget::square: return {1080, 1080};
    case SocialTarget::portrait: return {1080, 1350};
    case SocialTarget::wide: return {1920, 1080};
    case SocialTarget::vertical: break;
    }
    // Vertical leaves the switch by break, so this return serves it and acts as the fallback.
    return {1080, 1920};
}

QString StudioPicture::targetLabel(SocialTarget target) {
    switch (target) {
    case SocialTarget::square: return QStringLiteral("1:1");
    case SocialTarget::portrait: return QStringLiteral("4:5");
    case SocialTarget::wide: return QStringLiteral("16:9");
    case SocialTarget::vertical: break;
    }
    return QStringLiteral("9:16");
}

QString StudioPicture::targetSuffix(SocialTarget target) {
    QString label = targetLabel(target);
    // A colon cannot stand in a Windows file name, so 9:16 becomes 9x16.
    return label.replace(u':', u'x');
}

ConversionConfig StudioPicture::buildResizeConfig(const ResizeOptions& options, const StudioInput& input) {
    const FrameSize t = targetSize(options.target);
    const QString size = QStringLiteral("%1:%2").arg(t.width).arg(t.height);
    switch (options.fill) {
    case ResizeFill::crop:
        // Scales until the target is covered, then cuts the overflow around the centre: 1920x1080
        // for a 1080x1920 target grows to about 3413x1920 and loses its sides.
        return pictureConfig(input, {QStringLiteral("-vf"), QStringLiteral("scale=") + size +
                                                                QStringLiteral(":force_original_aspect_ratio=increase,crop=") +
                                                                size + QStringLiteral(",setsar=1")});
    case ResizeFill::bars:
        // Scales until the whole picture fits, then pads: the same source becomes about 608 high,
        // with black above and below.
        return pictureConfig(input, {QStringLiteral("-vf"),
                                     QStringLiteral("scale=") + size +
                                         QStringLiteral(":force_original_aspect_ratio=decrease,pad=") + size +
                                         QStringLiteral(":(ow-iw)/2:(oh-ih)/2:black,setsar=1")});
    case ResizeFill::blur: break;
    }
    // The input is split in two: one copy covers the frame and is blurred, the other fits inside
    // it and is laid over the centre. The maps name the graph's picture and the input's sound, and
    // the "?" lets an input without sound through.
    return pictureConfig(
        input, {QStringLiteral("-filter_complex"),
                QStringLiteral("[0:v]split[bg][fg];[bg]scale=") + size +
                    QStringLiteral(":force_original_aspect_ratio=increase,crop=") + size +
                    QStringLiteral(",boxblur=luma_radius=40:luma_power=2[b];[fg]scale=") + size +
                    QStringLiteral(":force_original_aspect_ratio=decrease[f];[b][f]overlay=(W-w)/2:(H-h)/2,setsar=1[v]"),
                QStringLiteral("-map"), QStringLiteral("[v]"), QStringLiteral("-map"), QStringLiteral("0:a?")});
}

QString toString(SocialTarget target) {
    switch (target) {
    case SocialTarget::square: return QStringLiteral("square");
    case SocialTarget::portrait: return QStringLiteral("portrait");
    case SocialTarget::wide: return QStringLiteral("wide");
    case SocialTarget::vertical: break;
    }
    return QStringLiteral("vertical");
}

QString toString(ResizeFill fill) {
    switch (fill) {
    case ResizeFill::bars: return QStringLiteral("bars");
    case ResizeFill::crop: return QStringLiteral("crop");
    case ResizeFill::blur: break;
    }
    return QStringLiteral("blur");
}

// Compares against toString, so both directions share one spelling. A new target must also be
// added to this list, or its name will not be recognised.
std::optional<SocialTarget> socialTargetFromString(const QString& name) {
    for (SocialTarget t : {SocialTarget::vertical, SocialTarget::square, SocialTarget::portrait, SocialTarget::wide})
        if (toString(t) == name)
            return t;
    return std::nullopt;
}

std::optional<ResizeFill> resizeFillFromString(const QString& name) {
    for (ResizeFill f : {ResizeFill::blur, ResizeFill::bars, ResizeFill::crop})
        if (toString(f) == name)
            return f;
    return std::nullopt;
}

} // namespace korvel
