#pragma once

#include "features/conversion/domain/conversion_config.h"
#include "features/studio/domain/studio_input.h"

#include <QList>
#include <QString>
#include <optional>

namespace korvel {

enum class OverlayMode { text, logo };

// One burnt-in caption; places are the centre in fractions of the frame,
// times whole milliseconds from the input's start.
struct OverlayCaption {
    QString text;
    double x = 0.5;
    double y = 0.85;
    // Pixels of a 640-line frame; the filter scales it to the output's height.
    qint64 size = 40;
    QString colour = QStringLiteral("white");
    bool outline = true;
    bool box = false;
    QString font = QStringLiteral("sans");
    bool timed = false;
    qint64 startMs = 0;
    qint64 endMs = 0;
    bool operator==(const OverlayCaption&) const = default;
};

struct OverlayOptions {
    OverlayMode mode = OverlayMode::text;
    // In drawing order: a later caption is drawn over an earlier one.
    QList<OverlayCaption> captions;
    // -1, or any index outside the list, selects none.
    qint64 selected = -1;
    qint64 playheadMs = 0;
    std::optional<QString> logoPath;
    double logoX = 0.92;
    double logoY = 0.9;
    double logoScale = 0.2;
    bool operator==(const OverlayOptions&) const = default;
};

namespace StudioOverlay {
// The font keys in the order of the panel's chips.
inline const QStringList kFontKeys = {QStringLiteral("sans"), QStringLiteral("bold"), QStringLiteral("serif"),
                                      QStringLiteral("mono"), QStringLiteral("impact")};
inline const QStringList kColours = {QStringLiteral("white"), QStringLiteral("black"),
                                     QStringLiteral("yellow"), QStringLiteral("red"), QStringLiteral("cyan")};

// The fontconfig pattern of a font key; an unknown key is the sans one.
QString fontPattern(const QString& key);
// The text as drawtext shows it: apostrophes typographic, one line.
QString drawnText(const QString& text);
// One caption's drawtext filter for a frame `frameHeight` pixels high (640
// when unknown); the size follows the frame's height, as the preview's does.
QString captionFilter(const OverlayCaption& caption, qint64 frameHeight);
// Whether any caption has text once trimmed.
bool hasCaptionText(const OverlayOptions& options);

// A new caption at the playhead, three seconds long within the duration,
// appended and selected.
OverlayOptions withCaptionAdded(OverlayOptions options, qint64 durationMs);
// The selection stays at its index, or falls to the new last caption.
OverlayOptions withCaptionRemoved(OverlayOptions options, qint64 index);
// A newly probed input starts without captions; the logo stays.
OverlayOptions withNewInput(OverlayOptions options);
// Places are clamped to the frame.
OverlayOptions withCaptionMoved(OverlayOptions options, double x, double y);
OverlayOptions withLogoMoved(OverlayOptions options, double x, double y);

ConversionConfig buildConfig(const OverlayOptions& options, const StudioInput& input);
} // namespace StudioOverlay

} // namespace korvel
