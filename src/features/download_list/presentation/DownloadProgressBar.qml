import QtQuick

// The thin bar of rows and grouped cards: a track, a fill from the left that
// is never thinner than the bar is high, and a 1 px outline.
Item {
    id: bar
    property real value: 0
    property color color: "#1D4ED8"
    property color trackColor: "#E5E7EB"
    property color borderColor: "#94A3B8"
    readonly property real clamped: isFinite(value) ? Math.max(0, Math.min(1, value)) : 0
    property real shown: clamped
    // Off while the bar is handed another download's progress, which it
    // then shows at once.
    property bool eases: true

    implicitHeight: 3
    Behavior on shown {
        enabled: bar.eases
        NumberAnimation { duration: 200; easing.type: Easing.OutCubic }
    }
    onClampedChanged: shown = clamped

    Accessible.role: Accessible.ProgressBar
    Accessible.name: Math.round(clamped * 100) + "%"

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: bar.trackColor
    }
    Rectangle {
        visible: bar.shown > 0
        width: Math.max(parent.width * bar.shown, parent.height)
        height: parent.height
        radius: height / 2
        color: bar.color
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 0.5
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: bar.borderColor
    }
}
