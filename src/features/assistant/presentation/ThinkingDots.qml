import QtQuick
import QtQuick.Layouts

// Three dots pulsing one after the other, 200 ms apart, while running.
RowLayout {
    id: dots
    // The delegates below read the row by id.
    // qmllint disable unqualified
    property color color
    property bool running: false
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
            readonly property bool pulsing: dots.running && dots.visible
            onPulsingChanged: {
                if (dot.pulsing) {
                    start.restart()
                } else {
                    start.stop()
                    pulse.stop()
                    dot.level = 0
                }
            }
            // Dot i starts i × 200 ms after the dots show, if they still do.
            Timer {
                id: start
                interval: dot.index * 200
                onTriggered: if (dot.pulsing) pulse.start()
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
