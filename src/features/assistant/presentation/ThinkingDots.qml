import QtQuick
import QtQuick.Layouts

// Three dots pulsing one after the other, 200 ms apart, while running.
RowLayout {
    id: dots
    property color color
    property bool running: false
    spacing: 4
    Repeater {
        model: 3
        delegate: Rectangle {
            id: dot
            required property int index
            objectName: "assistant-dot-" + index
            property real level: 0
            implicitWidth: 6
            implicitHeight: 6
            radius: 3
            color: dots.color
            opacity: Math.min(1, 0.32 + 0.7 * level)
            Timer {
                interval: dot.index * 200 + 1
                running: dots.running && dots.visible
                onTriggered: pulse.start()
            }
            SequentialAnimation on level {
                id: pulse
                running: false
                loops: Animation.Infinite
                NumberAnimation { to: 1; duration: 600; easing.type: Easing.InOutQuad }
                NumberAnimation { to: 0; duration: 600; easing.type: Easing.InOutQuad }
            }
            Connections {
                target: dots
                function onRunningChanged() {
                    if (!dots.running) {
                        pulse.stop()
                        dot.level = 0
                    }
                }
            }
        }
    }
}
