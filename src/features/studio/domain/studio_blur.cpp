/*
 * Works out which part of the picture to hide and turns that into conversion settings. The editing
 * functions take BlurOptions by value and return the changed copy, so no state is kept between
 * calls. centerAt and rectAt place the tracked box at one moment, while trackedGraph and
 * interpExpr write the motion as an FFmpeg expression in seconds and pixels; a change to how pins
 * interpolate belongs in both. buildConfig picks between a moving box, one fixed region and a
 * chain of fixed boxes.
 */
#include "features/studio/domain/studio_blur.h"

#include "features/studio/domain/studio_outputs.h"
#include "features/studio/domain/studio_sound_out.h"
#include "features/studio/domain/studio_text.h"

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

constexpr qint64 kPinWindowMs = 200;

// Rounds to the nearest pixel, then drops an odd result to the even number below: 101.4 gives 100.
// Negative input ends at 0.
qint64 evenDown(double pixels) {
    const qint64 n = std::llround(pixels);
    return std::max<qint64>(n % 2 ? n - 1 : n, 0);
}

qint64 boxSide(double fraction, qint64 frame) {
    return std::max<qint64>(evenDown(fraction * double(frame)), 2);
}

// A radius no plane of the box is too small for: boxblur refuses one above
// half the box's shorter side, so a small box would fail the whole run.
QString hidingFilter(const BlurOptions& options, qint64 w, qint64 h) {
    // arg fills both %1 marks. For a 100x20 box at strength 12 the luma radius is min(12, 10) =
    // 10, and 4:2:0 chroma, 50x10, gets min(12, 5) = 5.
    if (options.type == BlurType::blur)
        return QStringLiteral("boxblur=luma_radius='min(%1,min(w,h)/2)':chroma_radius='min(%1,min(cw,ch)/2)'")
            .arg(options.strength);
    // Shrinking by s and enlarging with nearest neighbour leaves blocks about s pixels wide:
    // 120x40 at strength 12 goes through 10x3. The lower limit of 1 matters because 2 / 4 is 0,
    // which scale reads as the input size, leaving that side sharp.
    const qint64 s = std::clamp<qint64>(options.strength, 4, 30);
    return QStringLiteral("scale=%1:%2,scale=%3:%4:flags=neighbor")
        .arg(std::clamp<qint64>(w / s, 1, w))
        .arg(std::clamp<qint64>(h / s, 1, h))
        .arg(w)
        .arg(h);
}

// An explicit -map turns off FFmpeg's own stream choice, so the sound has to be mapped too; the
// question mark lets a source without sound pass.
QStringList graphArgs(const QString& graph) {
    return {QStringLiteral("-filter_complex"),
            graph,
            QStringLiteral("-map"),
            QStringLiteral("[out]"),
            QStringLiteral("-map"),
            QStringLiteral("0:a?")};
}

QString trackedGraph(const BlurOptions& options, qint64 width, qint64 height, qint64 w, qint64 h) {
    QList<BlurKey> keys = options.keys;
    std::stable_sort(keys.begin(), keys.end(),
                     [](const BlurKey& a, const BlurKey& b) { return a.ms < b.ms; });
    QList<double> times, lefts, tops;
    for (const BlurKey& key : keys) {
        times << double(key.ms) / 1000.0;
        // Pins hold centres but crop and overlay want the top left corner: cx 0.5 in a 1920 frame
        // with w 768 gives 960 - 384 = 576.
        lefts << key.cx * double(width) - double(w) / 2.0;
        tops << key.cy * double(height) - double(h) / 2.0;
    }
    const QString x = StudioBlur::interpExpr(times, lefts, double(width - w));
    const QString y = StudioBlur::interpExpr(times, tops, double(height - h));
    // crop and overlay share the same expressions, so the hidden patch lands where it was cut
    // from. The quotes keep the commas inside the expressions from ending the filter.
    return QStringLiteral(
               "[0:v]split[base][t];[t]crop=%1:%2:x='%3':y='%4',%5[b];[base][b]overlay=x='%3':y='%4'[out]")
        .arg(w)
        .arg(h)
        .arg(x, y, hidingFilter(options, w, h));
}

QString boxChain(const BlurOptions& options, qint64 width, qint64 height) {
    QStringList segments;
    for (qsizetype i = 0; i < options.boxes.size(); ++i) {
        const FrameRect& box = options.boxes[i];
        const qint64 w = boxSide(box.width(), width);
        const qint64 h = boxSide(box.height(), height);
        const qint64 x = std::max<qint64>(std::min(evenDown(box.left * double(width)), width - w), 0);
        const qint64 y = std::max<qint64>(std::min(evenDown(box.top * double(height)), height - h), 0);
        // Each overlay feeds the next box: two boxes run 0:v to b0 to out, so a later box works on
        // a picture the earlier ones have already covered. The last label must be out, which
        // graphArgs maps.
        const QString in = i == 0 ? QStringLiteral("0:v") : QStringLiteral("b%1").arg(i - 1);
        const QString out =
            i + 1 == options.boxes.size() ? QStringLiteral("out") : QStringLiteral("b%1").arg(i);
        segments
            << QStringLiteral(
                   "[%1]split[base%2][c%2];[c%2]crop=%3:%4:%5:%6,%7[bl%2];[base%2][bl%2]overlay=%5:%6[%8]")
                   .arg(in)
                   .arg(i)
                   .arg(w)
                   .arg(h)
                   .arg(x)
                   .arg(y)
                   .arg(hidingFilter(options, w, h), out);
    }
    return segments.join(QLatin1Char(';'));
}

} // namespace

FrameRect StudioBlur::primary(const BlurOptions& options) {
    // An empty list gives the default box, and a selection past the end gives the last one, so
    // callers need no check.
    if (options.boxes.isEmpty())
        return BlurOptions{}.boxes.first();
    return options.boxes[std::clamp<qint64>(options.selected, 0, options.boxes.size() - 1)];
}

QPointF StudioBlur::centerAt(const BlurOptions& options, qint64 ms) {
    if (options.keys.isEmpty()) {
        const FrameRect box = primary(options);
        return {(box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0};
    }
    QList<BlurKey> keys = options.keys;
    std::stable_sort(keys.begin(), keys.end(),
                     [](const BlurKey& a, const BlurKey& b) { return a.ms < b.ms; });
    if (ms <= keys.first().ms)
        return {keys.first().cx, keys.first().cy};
    if (ms >= keys.last().ms)
        return {keys.last().cx, keys.last().cy};
    for (qsizetype i = 0; i + 1 < keys.size(); ++i) {
        const BlurKey& a = keys[i];
        const BlurKey& b = keys[i + 1];
        if (a.ms <= ms && ms <= b.ms) {
            const qint64 span = b.ms - a.ms;
            // Pins at 1000 ms with cx 0.2 and 3000 ms with cx 0.6 give f = 0.25 at 1500 ms, hence
            // cx 0.3.
            const double f = span > 0 ? double(ms - a.ms) / double(span) : 0.0;
            return {a.cx + (b.cx - a.cx) * f, a.cy + (b.cy - a.cy) * f};
        }
    }
    return {keys.last().cx, keys.last().cy};
}

FrameRect StudioBlur::rectAt(const BlurOptions& options, qint64 ms) {
    const FrameRect box = primary(options);
    const double bw = box.width();
    const double bh = box.height();
    const QPointF c = centerAt(options, ms);
    // A 0.4 wide box centred at 0.1 would start at -0.1 and is moved to 0. For a box wider than
    // the frame, the max keeps the upper bound from dropping below 0, which std::clamp does not
    // allow.
    const double left = std::clamp(c.x() - bw / 2.0, 0.0, std::max(1.0 - bw, 0.0));
    const double top = std::clamp(c.y() - bh / 2.0, 0.0, std::max(1.0 - bh, 0.0));
    return {left, top, left + bw, top + bh};
}

BlurOptions StudioBlur::withKeyAt(BlurOptions options, QPointF centre) {
    const qint64 t = options.playheadMs;
    const double cx = std::clamp(centre.x(), 0.0, 1.0);
    const double cy = std::clamp(centre.y(), 0.0, 1.0);
    const auto near = std::find_if(options.keys.begin(), options.keys.end(),
                                   [t](const BlurKey& k) { return std::abs(k.ms - t) <= kPinWindowMs; });
    if (near != options.keys.end())
        *near = BlurKey{t, cx, cy};
    else
        options.keys.append(BlurKey{t, cx, cy});
    // A moved pin also takes the playhead's time and can pass its neighbour: with pins at 800 and
    // 900 and the playhead at 1000, the first becomes 1000.
    std::stable_sort(options.keys.begin(), options.keys.end(),
                     [](const BlurKey& a, const BlurKey& b) { return a.ms < b.ms; });
    return options;
}

BlurOptions StudioBlur::withKeyRemoved(BlurOptions options, qint64 index) {
    if (index >= 0 && index < options.keys.size())
        options.keys.removeAt(index);
    return options;
}

BlurOptions StudioBlur::withBoxAdded(BlurOptions options) {
    options.boxes.append(FrameRect{0.35, 0.35, 0.65, 0.65});
    options.selected = options.boxes.size() - 1;
    return options;
}

BlurOptions StudioBlur::withBoxRemoved(BlurOptions options, qint64 index) {
    if (options.boxes.size() <= 1 || index < 0 || index >= options.boxes.size())
        return options;
    options.boxes.removeAt(index);
    if (options.selected >= options.boxes.size())
        options.selected = options.boxes.size() - 1;
    return options;
}

BlurOptions StudioBlur::withTrackedBox(BlurOptions options, const FrameRect& box) {
    if (options.boxes.isEmpty())
        return options;
    const qint64 index = std::clamp<qint64>(options.selected, 0, options.boxes.size() - 1);
    const FrameRect stored = options.boxes[index];
    const double cx = (stored.left + stored.right) / 2.0;
    const double cy = (stored.top + stored.bottom) / 2.0;
    const double w = box.width();
    const double h = box.height();
    // Only the size is stored; the place goes into the pin, since centerAt prefers pins. A stored
    // 0.3 to 0.7 box dragged to 0.1 to 0.3 becomes 0.4 to 0.6, with a pin at 0.2.
    options.boxes[index] = FrameRect{cx - w / 2.0, cy - h / 2.0, cx + w / 2.0, cy + h / 2.0};
    return withKeyAt(std::move(options), QPointF((box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0));
}

QString StudioBlur::interpExpr(const QList<double>& seconds, const QList<double>& positions, double maximum) {
    // Built from the last point back, each step wrapping the rest in an if, so the times must
    // ascend. Points at 1 s and 3 s with positions 100 and 300 give 200 at t = 2. One point gives
    // a constant, none gives 0.
    const qsizetype n = std::min(seconds.size(), positions.size());
    QString e = n > 0 ? StudioText::fixedPoint(positions[n - 1], 1) : QStringLiteral("0");
    for (qsizetype i = n - 2; i >= 0; --i) {
        const double span = seconds[i + 1] - seconds[i];
        const QString step = span > 0 ? StudioText::fixedPoint(positions[i], 1) + QStringLiteral("+(") +
                                            StudioText::fixedPoint(positions[i + 1] - positions[i], 1) +
                                            QStringLiteral(")*(t-") + StudioText::fixedPoint(seconds[i], 3) +
                                            QStringLiteral(")/") + StudioText::fixedPoint(span, 3)
                                      : StudioText::fixedPoint(positions[i + 1], 1);
        e = QStringLiteral("if(lt(t,") + StudioText::fixedPoint(seconds[i + 1], 3) + QStringLiteral("),") +
            step + u',' + e + u')';
    }
    // Without this the first segment would also apply before its start and carry the box backwards
    // along the line.
    if (n >= 2)
        e = QStringLiteral("if(lt(t,") + StudioText::fixedPoint(seconds[0], 3) + QStringLiteral("),") +
            StudioText::fixedPoint(positions[0], 1) + u',' + e + u')';
    return QStringLiteral("min(") + StudioText::fixedPoint(maximum, 1) + QStringLiteral(",max(0,") + e +
           QStringLiteral("))");
}

ConversionConfig StudioBlur::buildConfig(const BlurOptions& options, const StudioInput& input) {
    ConversionConfig config = StudioOutputs::reencodedVideo(input);
    StudioSoundOut::keepSound(config, input);
    const qint64 width = input.mediaInfo ? input.mediaInfo->width.value_or(0) : 0;
    const qint64 height = input.mediaInfo ? input.mediaInfo->height.value_or(0) : 0;
    const FrameRect box = primary(options);
    const qint64 w = boxSide(box.width(), width);
    const qint64 h = boxSide(box.height(), height);
    // Tracking hides the selected box alone, whatever other boxes exist; they count only when it
    // is off.
    if (options.tracking && !options.keys.isEmpty() && width > 0 && height > 0) {
        config.extraArgs = graphArgs(trackedGraph(options, width, height, w, h));
    } else if (options.tracking || options.boxes.size() <= 1 || width < 1 || height < 1) {
        config.blurRegion = BlurRegion{evenDown(box.left * double(width)),
                                       evenDown(box.top * double(height)),
                                       w,
                                       h,
                                       options.type == BlurType::pixelate ? QStringLiteral("pixelate")
                                                                          : QStringLiteral("blur"),
                                       options.strength};
    } else {
        config.extraArgs = graphArgs(boxChain(options, width, height));
    }
    return config;
}

} // namespace korvel
