import QtQuick
import Korvel.Theme

// Text in one of the theme's named styles; `weight` overrides the style's.
// It starts at the layout's start edge, whichever way its own text reads: an
// explicit alignment mirrors, so a Latin name or a path in a right-to-left
// language still lines up with the texts around it.
// A style's line height adds its room below each line; half of it goes
// above the first line instead, so every line sits in the middle of its
// height and a one-line label meets the middle of an icon or box beside it.
// A text that sets its own top or bottom padding adds `halfLeading` to it.
Text {
    property textStyle textStyle: Theme.type.bodyMedium
    property int weight: textStyle.font.weight
    readonly property real halfLeading: lineHeightMode === Text.ProportionalHeight && textStyle.font.pixelSize > 0
                                        ? (lineHeight - 1) * textStyle.fontLineHeight * font.pixelSize
                                          / textStyle.font.pixelSize / 2
                                        : 0

    font: Theme.withWeight(textStyle.font, weight)
    lineHeight: textStyle.lineHeight
    lineHeightMode: Text.ProportionalHeight
    topPadding: padding + halfLeading
    bottomPadding: padding - halfLeading
    color: Theme.roles.text
    wrapMode: Text.Wrap
    horizontalAlignment: Text.AlignLeft
}
