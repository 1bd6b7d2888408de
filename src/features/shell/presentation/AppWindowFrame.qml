pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import Korvel.Theme

// The frameless window's border, and its own resize edges (6 px) and
// corners (12 px), which a framed window would get from the system.
Item {
    id: frame
    default property alias content: holder.data
    property bool showBorder: true

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        objectName: "app-window-frame-border"
        visible: frame.showBorder
        anchors.fill: parent
        color: "transparent"
        border.width: 1
        border.color: Theme.dark ? Theme.scheme.outlineVariant : Theme.withAlpha(Theme.scheme.outlineVariant, 0.32)
    }

    // The four edges, then the four corners: the edges each moves, where it
    // sits and its size (negative values count from the far edge), and its cursor.
    ListModel {
        id: handles
        ListElement { horizontal: Qt.LeftEdge; vertical: 0; atX: 0; atY: 12; spanX: 6; spanY: -24; shape: Qt.SizeHorCursor }
        ListElement { horizontal: Qt.RightEdge; vertical: 0; atX: -6; atY: 12; spanX: 6; spanY: -24; shape: Qt.SizeHorCursor }
        ListElement { horizontal: 0; vertical: Qt.TopEdge; atX: 12; atY: 0; spanX: -24; spanY: 6; shape: Qt.SizeVerCursor }
        ListElement { horizontal: 0; vertical: Qt.BottomEdge; atX: 12; atY: -6; spanX: -24; spanY: 6; shape: Qt.SizeVerCursor }
        ListElement { horizontal: Qt.LeftEdge; vertical: Qt.TopEdge; atX: 0; atY: 0; spanX: 12; spanY: 12; shape: Qt.SizeFDiagCursor }
        ListElement { horizontal: Qt.RightEdge; vertical: Qt.TopEdge; atX: -12; atY: 0; spanX: 12; spanY: 12; shape: Qt.SizeBDiagCursor }
        ListElement { horizontal: Qt.LeftEdge; vertical: Qt.BottomEdge; atX: 0; atY: -12; spanX: 12; spanY: 12; shape: Qt.SizeBDiagCursor }
        ListElement { horizontal: Qt.RightEdge; vertical: Qt.BottomEdge; atX: -12; atY: -12; spanX: 12; spanY: 12; shape: Qt.SizeFDiagCursor }
    }

    Repeater {
        model: frame.showBorder ? handles : null
        delegate: MouseArea {
            required property int horizontal
            required property int vertical
            required property real atX
            required property real atY
            required property real spanX
            required property real spanY
            required property int shape
            objectName: "window-resize-" + (horizontal | vertical)
            x: atX < 0 ? frame.width + atX : atX
            y: atY < 0 ? frame.height + atY : atY
            width: spanX <= 0 ? frame.width + spanX : spanX
            height: spanY <= 0 ? frame.height + spanY : spanY
            z: 100
            cursorShape: shape
            acceptedButtons: Qt.LeftButton
            onPressed: if (Window.window) Window.window.startSystemResize(horizontal | vertical)
        }
    }
}
