import QtQuick

// A small tool tile on the hero's orbit.
Rectangle {
    id: tile
    property string glyph
    property int glyphSize: 17
    property color action: "#2563eb"
    property color foreground: "white"
    width: 32
    height: 32
    radius: width >= 36 ? 11 : 9
    color: action

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 6
        z: -1
        radius: parent.radius
        color: tile.action
        opacity: 0.22
    }

    Text {
        anchors.centerIn: parent
        text: tile.glyph
        color: tile.foreground
        font.pixelSize: tile.glyphSize
    }
}
