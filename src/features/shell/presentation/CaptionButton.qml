import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Shell

// One caption button, 46 by 40, drawing its symbol on whole pixels.
Item {
    id: button
    required property int glyphKind
    property string tooltipText
    // The native window's own maximize area reports hover and presses here.
    property bool nativeHover: false
    property bool nativePressed: false
    readonly property bool isClose: glyphKind === CaptionGlyph.Close
    readonly property bool pressed: mouse.pressed || nativePressed
    readonly property bool hovered: mouse.containsMouse || nativeHover
    signal clicked()

    implicitWidth: 46
    implicitHeight: 40
    width: 46
    height: 40
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: tooltipText
    Accessible.onPressAction: button.clicked()
    Keys.onSpacePressed: button.clicked()
    Keys.onReturnPressed: button.clicked()

    Rectangle {
        anchors.fill: parent
        color: {
            if (button.pressed)
                return button.isClose ? "#A82316" : Qt.tint(Theme.roles.surface3, Theme.withAlpha(Theme.roles.text, 0.12))
            if (button.hovered)
                return button.isClose ? "#C42B1C" : Theme.roles.surface3
            return "transparent"
        }
        border.width: button.activeFocus ? 2 : 0
        border.color: Theme.roles.focus
    }

    CaptionGlyph {
        objectName: "caption-glyph"
        anchors.centerIn: parent
        width: 16
        height: 16
        kind: button.glyphKind
        color: button.isClose && (button.hovered || button.pressed) ? "#FFFFFF" : Theme.roles.text
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }

    ToolTip.visible: mouse.containsMouse && button.tooltipText.length > 0
    ToolTip.delay: 500
    ToolTip.text: button.tooltipText
}
