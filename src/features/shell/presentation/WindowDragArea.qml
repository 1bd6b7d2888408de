import QtQuick
import QtQuick.Window

// Moves the window when a drag starts on it and toggles maximize on a double
// click; its own content keeps its input.
MouseArea {
    id: area
    objectName: "window-drag-area"
    property bool maximizeOnDoubleClick: true
    property real pressX: 0
    property real pressY: 0

    enabled: true
    acceptedButtons: Qt.LeftButton
    cursorShape: Qt.ArrowCursor
    onPressed: function (mouse) {
        area.pressX = mouse.x
        area.pressY = mouse.y
    }
    // A pan starts once the pointer has moved past the drag threshold.
    onPositionChanged: function (mouse) {
        if (!area.pressed || Window.window === null)
            return
        if (Math.abs(mouse.x - area.pressX) + Math.abs(mouse.y - area.pressY) >= 4)
            Window.window.startSystemMove()
    }
    onDoubleClicked: {
        if (!area.maximizeOnDoubleClick || Window.window === null)
            return
        if (Window.window.visibility === Window.Maximized)
            Window.window.showNormal()
        else
            Window.window.showMaximized()
    }
}
