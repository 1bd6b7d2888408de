/*
 * Edits the list of captions and turns it, or a logo, into a conversion config. The with...
 * functions take the options by value and return the changed copy, keeping the selection in step
 * with the list. buildConfig starts from the shared video settings, then either fills the
 * watermark fields or chains one drawtext filter for each caption that has text.
 */
#include "features/studio/domain/studio_overlay.h"

#include "features/conversion/domain/ffmpeg_filter_texts.h"
#include "features/studio/domain/studio_outputs.h"
#include "features/studio/domain/studio_sound_out.h"
#include "features/studio/domain/studio_text.h"

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

// The preview and the filter both measure a caption on a 640-line frame.
constexpr qint64 kReferenceLines = 640;

// A border of `pixels` on the reference frame, at least one where there is one.
qint64 scaledWidth(qint64 pixels, qint64 frameHeight) {
    // On 1080 lines a width of 2 gives 3.375, so 3, and 14 gives 23.625, so 24. On 100 lines the 2
    // would round to 0 and the border would vanish without the minimum of 1.
    return std::max<qint64>(1, std::llround(double(pixels * frameHeight) / kReferenceLines));
}

bool validIndex(const OverlayOptions& options, qint64 index) {
    return index >= 0 && index < options.captions.size();
}

} // namespace

QString StudioOverlay::fontPattern(const QString& key) {
    if (key == u"bold")
        return QStringLiteral("Inter:style=Black");
    if (key == u"serif")
        return QStringLiteral("DejaVu Serif");
    if (key == u"mono")
        return QStringLiteral("DejaVu Sans Mono");
    if (key == u"impact")
        return QStringLiteral("DejaVu Sans:style=Condensed Bold");
    return QStringLiteral("Inter");
}

// In ffmpeg's filter syntax a straight apostrophe closes a quoted string, so it is swapped before
// the text is quoted.
QString StudioOverlay::drawnText(const QString& text) {
    QString drawn = text;
    drawn.replace(QLatin1Char('\''), QChar(0x2019));
    drawn.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return drawn;
}

// The font size is an expression ffmpeg works out from the real height: size 40 on 1080 lines is
// 67.5. The border widths are computed here instead, so the 640-line fallback affects only them.
// Subtracting half the text's size makes x and y its centre: x 0.5 on a 1920 frame with text 400
// wide starts at 760.
QString StudioOverlay::captionFilter(const OverlayCaption& caption, qint64 frameHeight) {
    const qint64 lines = frameHeight > 0 ? frameHeight : kReferenceLines;
    // No expansion: a "%" or a "\" in the caption is drawn as typed.
    QString filter = QStringLiteral("drawtext=font=") + ffmpeg_filters::quoted(fontPattern(caption.font)) +
                     QStringLiteral(":expansion=none:text=") +
                     ffmpeg_filters::quoted(drawnText(caption.text)) +
                     QStringLiteral(":fontsize='%1*h/%2':fontcolor=").arg(caption.size).arg(kReferenceLines) +
                     caption.colour + QStringLiteral(":x=(w*") + StudioText::fixedPoint(caption.x, 4) +
                     QStringLiteral("-text_w/2):y=(h*") + StudioText::fixedPoint(caption.y, 4) +
                     QStringLiteral("-text_h/2)");
    if (caption.outline)
        filter += QStringLiteral(":borderw=%1:bordercolor=black").arg(scaledWidth(2, lines));
    if (caption.box)
        filter += QStringLiteral(":box=1:boxcolor=black@0.5:boxborderw=%1").arg(scaledWidth(14, lines));
    // The quotes around between() keep its commas from being read as the end of the filter. Times
    // go from milliseconds to seconds, so 1500 becomes 1.5, and both ends are included.
    if (caption.timed)
        filter += QStringLiteral(":enable='between(t,") +
                  StudioText::fixedPoint(double(caption.startMs) / 1000.0, 2) + QLatin1Char(',') +
                  StudioText::fixedPoint(double(caption.endMs) / 1000.0, 2) + QStringLiteral(")'");
    return filter;
}

// Uses the same trimmed test as buildConfig, so true means that text mode writes at least one
// drawtext filter.
bool StudioOverlay::hasCaptionText(const OverlayOptions& options) {
    return std::any_of(options.captions.begin(), options.captions.end(),
                       [](const OverlayCaption& c) { return !c.text.trimmed().isEmpty(); });
}

// With the playhead at 9000 and a duration of 10000 the caption runs from 9000 to 10000. With no
// known duration it gets 0 to 3000 but is left untimed, so it shows throughout.
OverlayOptions StudioOverlay::withCaptionAdded(OverlayOptions options, qint64 durationMs) {
    const qint64 d = std::max<qint64>(durationMs, 0);
    OverlayCaption caption;
    caption.startMs = std::clamp<qint64>(options.playheadMs, 0, d);
    caption.endMs = std::clamp<qint64>(caption.startMs + 3000, 0, d > 0 ? d : 3000);
    caption.timed = d > 0;
    options.captions.append(caption);
    options.selected = options.captions.size() - 1;
    return options;
}

OverlayOptions StudioOverlay::withCaptionRemoved(OverlayOptions options, qint64 index) {
    if (!validIndex(options, index))
        return options;
    options.captions.removeAt(index);
    // Removing the first of three captions while index 2 is selected moves the selection to 1.
    // Removing the only one gives -1, which selects nothing.
    if (options.selected >= options.captions.size())
        options.selected = options.captions.size() - 1;
    return options;
}

// The selection and the playhead refer to the old captions and the old input, so they are reset
// together with the list.
OverlayOptions StudioOverlay::withNewInput(OverlayOptions options) {
    options.captions.clear();
    options.selected = -1;
    options.playheadMs = 0;
    return options;
}

OverlayOptions StudioOverlay::withCaptionMoved(OverlayOptions options, double x, double y) {
    // Guards the index below: with nothing selected, selected is -1 and the options come back
    // unchanged.
    if (!validIndex(options, options.selected))
        return options;
    OverlayCaption& caption = options.captions[options.selected];
    caption.x = std::clamp(x, 0.0, 1.0);
    caption.y = std::clamp(y, 0.0, 1.0);
    return options;
}

OverlayOptions StudioOverlay::withLogoMoved(OverlayOptions options, double x, double y) {
    options.logoX = std::clamp(x, 0.0, 1.0);
    options.logoY = std::clamp(y, 0.0, 1.0);
    return options;
}

ConversionConfig StudioOverlay::buildConfig(const OverlayOptions& options, const StudioInput& input) {
    ConversionConfig config = StudioOutputs::reencodedVideo(input);
    StudioSoundOut::keepSound(config, input);
    // Logo mode returns before the captions are read, so captions left in the options do not reach
    // the output.
    if (options.mode == OverlayMode::logo) {
        config.watermarkPath = options.logoPath;
        config.watermarkPosition = WatermarkPosition::bottomRight;
        config.watermarkX = options.logoX;
        config.watermarkY = options.logoY;
        config.watermarkScale = options.logoScale;
        return config;
    }
    // An unknown height is passed on as 0, which captionFilter takes as 640 lines.
    const qint64 height = input.mediaInfo ? input.mediaInfo->height.value_or(0) : 0;
    QStringList filters;
    for (const OverlayCaption& caption : options.captions)
        if (!caption.text.trimmed().isEmpty())
            filters << captionFilter(caption, height);
    config.extraArgs = QStringList{QStringLiteral("-vf"), filters.join(QLatin1Char(','))};
    return config;
}

} // namespace korvel
