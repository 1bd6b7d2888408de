import QtQuick
import Korvel.Theme

// Text in one of the theme's named styles; `weight` overrides the style's.
Text {
    property textStyle textStyle: Theme.type.bodyMedium
    property int weight: textStyle.font.weight

    font: Theme.withWeight(textStyle.font, weight)
    lineHeight: textStyle.lineHeight
    lineHeightMode: Text.ProportionalHeight
    color: Theme.roles.text
    wrapMode: Text.Wrap
}
