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

    Repeater {
        model: frame.showBorder ? [
            { edges: Qt.LeftEdge, x: 0, y: 12, w: 6, h: -24, cursor: Qt.SizeHorCursor },
            { edges: Qt.RightEdge, x: -6, y: 12, w: 6, h: -24, cursor: Qt.SizeHorCursor },
            { edges: Qt.TopEdge, x: 12, y: 0, w: -24, h: 6, cursor: Qt.SizeVerCursor },
            { edges: Qt.BottomEdge, x: 12, y: -6, w: -24, h: 6, cursor: Qt.SizeVerCursor },
            { edges: Qt.LeftEdge | Qt.TopEdge, x: 0, y: 0, w: 12, h: 12, cursor: Qt.SizeFDiagCursor },
            { edges: Qt.RightEdge | Qt.TopEdge, x: -12, y: 0, w: 12, h: 12, cursor: Qt.SizeBDiagCursor },
            { edges: Qt.LeftEdge | Qt.BottomEdge, x: 0, y: -12, w: 12, h: 12, cursor: Qt.SizeBDiagCursor },
            { edges: Qt.RightEdge | Qt.BottomEdge, x: -12, y: -12, w: 12, h: 12, cursor: Qt.SizeFDiagCursor }
        ] : []
        delegate: MouseArea {
            required property var modelData
            // Negative values count from the far edge.
            x: modelData.x < 0 ? frame.width + modelData.x : modelData.x
            y: modelData.y < 0 ? frame.height + modelData.y : modelData.y
            width: modelData.w <= 0 ? frame.width + modelData.w : modelData.w
            height: modelData.h <= 0 ? frame.height + modelData.h : modelData.h
            z: 100
            cursorShape: modelData.cursor
            acceptedButtons: Qt.LeftButton
            onPressed: if (Window.window) Window.window.startSystemResize(modelData.edges)
        }
    }
}
