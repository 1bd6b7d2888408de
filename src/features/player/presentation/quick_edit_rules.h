#pragma once

#include "features/conversion/domain/conversion_config.h"

#include <QString>
#include <optional>

namespace korvel {

// The quick-edit panel's tools, in toolbar order.
enum class QuickEditTool { trim, crop, adjust, volume };

// The panel's width beside the player: the whole width below 820 px, else
// 42 % of it kept between 360 and 520 px.
double quickEditPanelWidth(double availableWidth);
bool quickEditIsCompact(double availableWidth);
// The window's caption controls sit in the panel's header when the player
// does not fill the screen and the panel is full width or at the right.
bool quickEditShowsCaptionControls(bool fullscreen, bool compact, bool rightToLeft);

// A trim field's text: hours, minutes and seconds of at least two digits
// each; the part below a second is dropped.
QString trimTimeText(qint64 ms);
// A trim field's entry in milliseconds: "s", "m:s" or "h:m:s" of whole
// numbers, minutes and seconds below 60; none when unreadable.
std::optional<qint64> readTrimTime(const QString& text);
// What a field keeps of typed or pasted text.
QString keepTimeCharacters(const QString& text);
QString keepDigits(const QString& text);

// The crop panel works on a 1920 × 1080 reference frame.
inline constexpr qint64 kCropFrameWidth = 1920;
inline constexpr qint64 kCropFrameHeight = 1080;

// The four crop fields as typed.
struct CropFields {
    QString x;
    QString y;
    QString width;
    QString height;
};
// A field's number, or its default when empty or unreadable.
qint64 cropFieldValue(const QString& text, qint64 fallback);
// The rectangle the fields ask for inside the reference frame, with an
// even width and height of at least 2.
CropConfig limitedCrop(const CropFields& fields);
// The centred rectangle of the ratio a:b, as wide or as high as the frame.
CropConfig ratioCrop(int a, int b);

// A reference-frame crop brought inside the media's own frame, with an
// even width and height; unchanged while the frame is unknown.
CropConfig cropWithinFrame(CropConfig crop, qint64 frameWidth, qint64 frameHeight);

// The volume panel's badge: "0 dB", "+3.0 dB", "-6.0 dB".
QString volumeGainText(double gainDb);
// A slider position: gains below 0.3 dB either way count as none.
double snappedVolumeGain(double sliderDb);

} // namespace korvel
