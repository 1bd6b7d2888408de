import QtQuick
import Korvel.Theme

// Text in one of the theme's named styles.
Text {
    property textStyle textStyle: Theme.type.bodyMedium

    font: textStyle.font
    lineHeight: textStyle.lineHeight
    lineHeightMode: Text.ProportionalHeight
    color: Theme.roles.text
    wrapMode: Text.Wrap
}
