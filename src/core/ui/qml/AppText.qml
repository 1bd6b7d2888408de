import QtQuick
import Korvel.Theme

// Text in one of the theme's named styles; `weight` overrides the style's.
// It starts at the layout's start edge, whichever way its own text reads: an
// explicit alignment mirrors, so a Latin name or a path in a right-to-left
// language still lines up with the texts around it.
Text {
    property textStyle textStyle: Theme.type.bodyMedium
    property int weight: textStyle.font.weight

    font: Theme.withWeight(textStyle.font, weight)
    lineHeight: textStyle.lineHeight
    lineHeightMode: Text.ProportionalHeight
    color: Theme.roles.text
    wrapMode: Text.Wrap
    horizontalAlignment: Text.AlignLeft
}
