import QtQuick
import QtQuick.Layouts

// Three dots, each pulsing once it has started.
RowLayout {
    id: dots
    // The delegates below read the row by id.
    // qmllint disable unqualified
    property color color
    // How many dots pulse, from the first.
    property int started: 0
    spacing: 4
    Repeater {
        model: 3
        delegate: Rectangle {
            id: dot
            required property int index
            property real level: 0
            objectName: "assistant-dot-" + index
            implicitWidth: 6
            implicitHeight: 6
            radius: 3
            color: dots.color
            opacity: Math.min(1, 0.32 + 0.7 * dot.level)
            // Each dot joins when the chat says so, and only while the dots show.
            readonly property bool pulsing: dot.index < dots.started && dots.visible
            onPulsingChanged: {
                if (dot.pulsing) {
                    pulse.start()
                } else {
                    pulse.stop()
                    dot.level = 0
                }
            }
            SequentialAnimation {
                id: pulse
                loops: Animation.Infinite
                NumberAnimation { target: dot; property: "level"; to: 1; duration: 600; easing.type: Easing.InOutQuad }
                NumberAnimation { target: dot; property: "level"; to: 0; duration: 600; easing.type: Easing.InOutQuad }
            }
        }
    }
}
