import QtQuick
import QtQuick.Templates as T
import Korvel.Theme

// Tabs without a divider (high contrast adds one in `outline`).
T.TabBar {
    id: control
    implicitWidth: contentWidth
    implicitHeight: 44
    spacing: 4

    contentItem: ListView {
        model: control.contentModel
        currentIndex: control.currentIndex
        spacing: control.spacing
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        interactive: false
    }

    background: Rectangle {
        color: "transparent"
        Rectangle {
            visible: Theme.highContrast
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.roles.outline
        }
    }
}
