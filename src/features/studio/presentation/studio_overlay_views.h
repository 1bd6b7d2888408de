#pragma once

#include "features/studio/domain/studio_blur.h"
#include "features/studio/domain/studio_overlay.h"
#include "features/studio/presentation/studio_view_values.h"

#include <QRectF>

namespace korvel {

// One caption: its row in the list and what the stage draws of it.
struct StudioCaptionRow {
    Q_GADGET
    QML_VALUE_TYPE(studioCaptionRow)
    Q_PROPERTY(int number MEMBER number)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString shown MEMBER shown)
    Q_PROPERTY(QString timing MEMBER timing)
    Q_PROPERTY(bool selected MEMBER selected)
    Q_PROPERTY(double x MEMBER x)
    Q_PROPERTY(double y MEMBER y)
    Q_PROPERTY(int size MEMBER size)
    Q_PROPERTY(QString colour MEMBER colour)
    Q_PROPERTY(bool heavy MEMBER heavy)
    Q_PROPERTY(bool outline MEMBER outline)
    Q_PROPERTY(bool box MEMBER box)
    Q_PROPERTY(bool timed MEMBER timed)
    Q_PROPERTY(double startMs MEMBER startMs)
    Q_PROPERTY(double endMs MEMBER endMs)
public:
    int number = 0;
    // As typed; `shown` is trimmed, empty for a blank caption.
    QString text;
    QString shown;
    QString timing;
    bool selected = false;
    double x = 0.5;
    double y = 0.85;
    int size = 40;
    // The preview's colour of the caption's colour name.
    QString colour;
    bool heavy = false;
    bool outline = true;
    bool box = false;
    bool timed = false;
    double startMs = 0;
    double endMs = 0;
    bool operator==(const StudioCaptionRow&) const = default;
};

struct StudioOverlayView {
    Q_GADGET
    QML_VALUE_TYPE(studioOverlayView)
    Q_PROPERTY(double aspect MEMBER aspect)
    Q_PROPERTY(bool logo MEMBER logo)
    Q_PROPERTY(QList<korvel::StudioChoice> modes MEMBER modes)
    Q_PROPERTY(QList<korvel::StudioCaptionRow> captions MEMBER captions)
    Q_PROPERTY(QString countText MEMBER countText)
    Q_PROPERTY(int selected MEMBER selected)
    Q_PROPERTY(QString selectedText MEMBER selectedText)
    Q_PROPERTY(QList<korvel::StudioChoice> sizes MEMBER sizes)
    Q_PROPERTY(QList<korvel::StudioChoice> colours MEMBER colours)
    Q_PROPERTY(QList<korvel::StudioChoice> fonts MEMBER fonts)
    Q_PROPERTY(bool outline MEMBER outline)
    Q_PROPERTY(bool box MEMBER box)
    Q_PROPERTY(bool timed MEMBER timed)
    Q_PROPERTY(bool windowShown MEMBER windowShown)
    Q_PROPERTY(double durationMs MEMBER durationMs)
    Q_PROPERTY(double windowStart MEMBER windowStart)
    Q_PROPERTY(double windowEnd MEMBER windowEnd)
    Q_PROPERTY(QString startText MEMBER startText)
    Q_PROPERTY(QString endText MEMBER endText)
    Q_PROPERTY(QString shownFor MEMBER shownFor)
    Q_PROPERTY(bool hasLogo MEMBER hasLogo)
    Q_PROPERTY(QString logoName MEMBER logoName)
    Q_PROPERTY(QString logoUrl MEMBER logoUrl)
    Q_PROPERTY(double logoX MEMBER logoX)
    Q_PROPERTY(double logoY MEMBER logoY)
    Q_PROPERTY(double logoScale MEMBER logoScale)
    Q_PROPERTY(QString logoPercent MEMBER logoPercent)
    Q_PROPERTY(bool runEnabled MEMBER runEnabled)
public:
    double aspect = 16.0 / 9.0;
    bool logo = false;
    QList<StudioChoice> modes;
    QList<StudioCaptionRow> captions;
    // "(n)", empty without captions.
    QString countText;
    // -1 while no caption is selected.
    int selected = -1;
    QString selectedText;
    QList<StudioChoice> sizes;
    // value: the colour's name, label: its preview colour.
    QList<StudioChoice> colours;
    QList<StudioChoice> fonts;
    bool outline = false;
    bool box = false;
    bool timed = false;
    // The window's slider: a timed caption of an input with a length.
    bool windowShown = false;
    double durationMs = 0;
    double windowStart = 0;
    double windowEnd = 0;
    QString startText;
    QString endText;
    QString shownFor;
    bool hasLogo = false;
    QString logoName;
    QString logoUrl;
    double logoX = 0.92;
    double logoY = 0.9;
    // Clamped to the slider's range, as shown.
    double logoScale = 0.2;
    QString logoPercent;
    bool runEnabled = false;
    bool operator==(const StudioOverlayView&) const = default;
};

struct StudioBlurView {
    Q_GADGET
    QML_VALUE_TYPE(studioBlurView)
    Q_PROPERTY(double aspect MEMBER aspect)
    Q_PROPERTY(bool tracking MEMBER tracking)
    Q_PROPERTY(QList<korvel::StudioChoice> trackingModes MEMBER trackingModes)
    Q_PROPERTY(QList<korvel::StudioChoice> styles MEMBER styles)
    Q_PROPERTY(QList<QRectF> boxes MEMBER boxes)
    Q_PROPERTY(int selected MEMBER selected)
    Q_PROPERTY(QString boxCountText MEMBER boxCountText)
    Q_PROPERTY(QStringList boxLabels MEMBER boxLabels)
    Q_PROPERTY(QStringList pins MEMBER pins)
    Q_PROPERTY(QString pinCountText MEMBER pinCountText)
    Q_PROPERTY(QString captionKey MEMBER captionKey)
    Q_PROPERTY(int strength MEMBER strength)
    Q_PROPERTY(bool runEnabled MEMBER runEnabled)
public:
    double aspect = 16.0 / 9.0;
    bool tracking = false;
    QList<StudioChoice> trackingModes;
    QList<StudioChoice> styles;
    // In fractions of the frame (x, y, width, height).
    QList<QRectF> boxes;
    // Clamped to the list.
    int selected = 0;
    QString boxCountText;
    // One chip a box, offered from two boxes on.
    QStringList boxLabels;
    // Each pin's time.
    QStringList pins;
    QString pinCountText;
    QString captionKey;
    // Clamped to the slider's range, as shown.
    int strength = 12;
    bool runEnabled = true;
    bool operator==(const StudioBlurView&) const = default;
};

} // namespace korvel

namespace korvel::StudioToolViews {
StudioOverlayView overlay(const OverlayOptions& options, const StudioInput& input);
StudioBlurView blur(const BlurOptions& options, const StudioInput& input);
// A frame rectangle as QML takes it.
QRectF rectOf(const FrameRect& box);
} // namespace korvel::StudioToolViews
