/*
 * Turns the options of the overlay and blur tools, together with the current input, into plain
 * value structs that QML can bind to. Nothing is kept between calls: each call starts from a
 * default view, fills it from its two arguments and returns it. The overlay view gets one row per
 * caption first; the fields describing the selected caption are filled in afterwards, and only
 * when the selected index is valid. Numbers meant for sliders are clamped on the way, while the
 * options themselves stay untouched.
 */
#include "features/studio/presentation/studio_overlay_views.h"

#include "features/studio/domain/studio_text.h"

#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

using StudioValues::keyed;

// The preview's colour of each colour name ffmpeg is given.
QString previewColour(const QString& name) {
    if (name == u"black")
        return QStringLiteral("#000000");
    if (name == u"yellow")
        return QStringLiteral("#FFEB3B");
    if (name == u"red")
        return QStringLiteral("#F44336");
    if (name == u"cyan")
        return QStringLiteral("#00E5FF");
    // White is also the answer for any name not listed above, so a new colour name shows as white
    // in the preview until it gets its own branch.
    return QStringLiteral("#FFFFFF");
}

QString clockSpan(qint64 startMs, qint64 endMs) {
    return StudioText::msToClock(startMs) + QChar(0x2013) + StudioText::msToClock(endMs);
}

QString inParentheses(qsizetype n) { return QStringLiteral("(%1)").arg(n); }

// The row carries the caption's stored times, not clamped to the input's length, unlike the slider
// window that describeSelected works out. The index counts from 0 and the shown number from 1.
StudioCaptionRow rowOf(const OverlayCaption& caption, int index, bool selected) {
    StudioCaptionRow row;
    row.number = index + 1;
    row.text = caption.text;
    row.shown = caption.text.trimmed();
    row.timing = caption.timed ? clockSpan(caption.startMs, caption.endMs)
                               : StudioText::tr(QStringLiteral("studio.overlay.fullClip"));
    row.selected = selected;
    row.x = caption.x;
    row.y = caption.y;
    row.size = int(caption.size);
    row.colour = previewColour(caption.colour);
    // The preview knows one heavy look, so both of these font keys share it and every other key
    // draws in the normal weight.
    row.heavy = caption.font == u"bold" || caption.font == u"impact";
    row.outline = caption.outline;
    row.box = caption.box;
    row.timed = caption.timed;
    row.startMs = double(caption.startMs);
    row.endMs = double(caption.endMs);
    return row;
}

// Expects a view whose choice lists are still empty, because it appends to them. `d` is the
// input's length in milliseconds.
void describeSelected(StudioOverlayView& view, const OverlayCaption& caption, qint64 d) {
    view.selectedText = caption.text;
    // The value is the size as text and the label its letter, such as "40" and "M". A caption
    // whose size is none of the three leaves every choice unselected.
    for (const auto& [label, size] : {std::pair{"S", 28}, {"M", 40}, {"L", 56}})
        view.sizes.append(StudioChoice{QString::number(size), QString::fromLatin1(label), true, caption.size == size});
    for (const QString& name : StudioOverlay::kColours)
        view.colours.append(StudioChoice{name, previewColour(name), true, caption.colour == name});
    for (const QString& key : StudioOverlay::kFontKeys)
        view.fonts.append(keyed(key, QStringLiteral("studio.overlay.font.") + key, caption.font == key));
    view.outline = caption.outline;
    view.box = caption.box;
    view.timed = caption.timed;
    view.windowShown = caption.timed && d > 0;
    // Without a window the times stay 0 and their texts empty, as the view's defaults have them.
    if (!view.windowShown)
        return;
    // Start never passes end here. With d = 10000, a caption from 4000 to 15000 gives 4000 to
    // 10000. An end that is not after its start counts as open and runs to the end of the input:
    // 4000 to 4000 gives 4000 to 10000.
    const qint64 start = std::clamp<qint64>(caption.startMs, 0, d);
    const qint64 end = caption.endMs > caption.startMs ? std::clamp<qint64>(caption.endMs, 0, d) : d;
    view.windowStart = double(start);
    view.windowEnd = double(end);
    view.startText = StudioText::msToClock(start);
    view.endText = StudioText::msToClock(end);
    view.shownFor = StudioText::tr(QStringLiteral("studio.overlay.shownFor"),
                                   {{QStringLiteral("duration"),
                                     StudioText::msToClock(std::max<qint64>(caption.endMs - caption.startMs, 0))}});
}

} // namespace

// Built from two corners, since the box holds edges while QRectF holds a size: left 0.2 and right
// 0.5 give x 0.2 and width 0.3.
QRectF StudioToolViews::rectOf(const FrameRect& box) {
    return QRectF(QPointF(box.left, box.top), QPointF(box.right, box.bottom));
}

StudioOverlayView StudioToolViews::overlay(const OverlayOptions& options, const StudioInput& input) {
    StudioOverlayView view;
    const qint64 d = input.durationMs();
    view.aspect = input.frameAspect();
    view.logo = options.mode == OverlayMode::logo;
    view.modes = {keyed("text", "studio.overlay.modeText", !view.logo),
                  keyed("logo", "studio.overlay.modeLogo", view.logo)};
    // Guards every later use of the index. When it fails, no row is marked, `selected` stays -1
    // and the fields of the selected caption keep their defaults.
    const bool anySelected = options.selected >= 0 && options.selected < options.captions.size();
    for (qsizetype i = 0; i < options.captions.size(); ++i)
        view.captions.append(rowOf(options.captions[i], int(i), anySelected && i == options.selected));
    if (!options.captions.isEmpty())
        view.countText = inParentheses(options.captions.size());
    view.durationMs = double(d);
    if (anySelected) {
        view.selected = int(options.selected);
        describeSelected(view, options.captions[options.selected], d);
    }
    view.hasLogo = options.logoPath.has_value();
    if (view.hasLogo) {
        view.logoName = QFileInfo(*options.logoPath).fileName();
        // A file URL rather than the bare path, so that a drive letter or a special character in
        // the path is not read as part of a URL's syntax.
        view.logoUrl = QUrl::fromLocalFile(*options.logoPath).toString();
    }
    view.logoX = options.logoX;
    view.logoY = options.logoY;
    view.logoScale = std::clamp(options.logoScale, 0.05, 0.6);
    // Rounded, not truncated: 0.29 * 100 comes out just below 29 in floating point, and a cast
    // would show 28%.
    view.logoPercent = QString::number(std::lround(options.logoScale * 100)) + u'%';
    // Each mode looks at its own content alone: captions do not enable a run in logo mode, nor
    // does a logo in text mode.
    view.runEnabled = view.logo ? view.hasLogo : StudioOverlay::hasCaptionText(options);
    return view;
}

StudioBlurView StudioToolViews::blur(const BlurOptions& options, const StudioInput& input) {
    StudioBlurView view;
    view.aspect = input.frameAspect();
    view.tracking = options.tracking;
    view.trackingModes = {keyed("fixed", "studio.blur.trackingFixed", !view.tracking),
                          keyed("motion", "studio.blur.trackingMotion", view.tracking)};
    const bool pixelate = options.type == BlurType::pixelate;
    view.styles = {keyed("blur", "studio.blur.styleBlur", !pixelate),
                   keyed("pixelate", "studio.blur.stylePixelate", pixelate)};
    for (const FrameRect& box : options.boxes)
        view.boxes.append(rectOf(box));
    // The inner max keeps the upper bound from dropping to -1 for an empty list, which std::clamp
    // does not allow below a lower bound of 0. Index 5 of 3 boxes becomes 2; with no boxes the
    // result is 0, so check the list before using it as an index.
    view.selected = int(std::clamp<qint64>(options.selected, 0, std::max<qint64>(options.boxes.size() - 1, 0)));
    // Set for an empty list too, as "(0)", whereas the pin count below stays empty without pins.
    view.boxCountText = inParentheses(options.boxes.size());
    if (options.boxes.size() >= 2)
        for (qsizetype i = 0; i < options.boxes.size(); ++i)
            view.boxLabels.append(
                StudioText::tr(QStringLiteral("studio.blur.box"), {{QStringLiteral("index"), QString::number(i + 1)}}));
    for (const BlurKey& key : options.keys)
        view.pins.append(StudioText::msToClock(key.ms));
    if (!options.keys.isEmpty())
        view.pinCountText = inParentheses(options.keys.size());
    // The view carries the translation key, not the translated text.
    view.captionKey = view.tracking ? QStringLiteral("studio.blur.captionMotion") : QStringLiteral("studio.blur.captionFixed");
    view.strength = int(std::clamp<qint64>(options.strength, 4, 30));
    // Fixed mode can run at once; motion mode needs at least one key.
    view.runEnabled = !view.tracking || !options.keys.isEmpty();
    return view;
}

} // namespace korvel
