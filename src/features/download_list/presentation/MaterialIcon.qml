import QtQuick
import Korvel.Ui.Core

// A Material Icons glyph by name; decorative, so hidden from assistive technologies.
Text {
    property string name
    property real size: 18

    text: MaterialGlyphs.glyph(name)
    font.family: MaterialGlyphs.fontFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
