import QtQuick
import QtQuick.Templates as T
import Korvel.Theme

// A linear progress bar; indeterminate runs a moving segment while shown (a
// delegate that its view pools or keeps out of sight clears `shown`).
T.ProgressBar {
    id: control
    property bool shown: true
    property color barColor: Theme.roles.utilityAction
    // High contrast outlines the track, so the bar stands apart from it.
    property color trackColor: Theme.highContrast ? Theme.roles.background : Theme.tone.surface3
    property real barRadius: 2
    implicitWidth: 200
    implicitHeight: 4

    background: Rectangle {
        radius: control.barRadius
        color: control.trackColor
        border.width: Theme.highContrast ? 1 : 0
        border.color: Theme.roles.outline
    }

    // Controls defer their delegates; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    contentItem: Item {
        clip: true
        Rectangle {
            visible: !control.indeterminate
            x: control.mirrored ? parent.width - width : 0
            width: control.visualPosition * parent.width
            height: parent.height
            radius: control.barRadius
            color: control.barColor
        }
        Rectangle {
            id: segment
            visible: control.indeterminate
            width: parent.width * 0.3
            height: parent.height
            radius: control.barRadius
            color: control.barColor
            NumberAnimation on x {
                running: control.indeterminate && control.shown && control.visible && control.opacity > 0
                from: -segment.width
                to: segment.parent.width
                duration: 1200
                loops: Animation.Infinite
            }
        }
    }
}
