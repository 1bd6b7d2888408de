import QtQuick
import Korvel.Theme
import Korvel.Ui.Core

// A named icon drawn from the Material Design Icons font; decorative, so
// hidden from assistive technologies. An unknown name draws nothing.
Text {
    id: icon
    property string name
    property real size: 20

    text: MaterialGlyphs.glyph(name)
    font.family: MaterialGlyphs.fontFamily
    font.pixelSize: size
    color: Theme.roles.textSecondary
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
