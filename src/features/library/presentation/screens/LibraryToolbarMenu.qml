import QtQuick
import Korvel.Theme
import Korvel.Ui

// The delegates read the ids of this file, which the linter of Qt 6.4 takes as unknown there.
// qmllint disable unqualified

// A square toolbar button whose menu picks one value (its index in
// `labels`); the current one carries a check, and the button takes the
// selection colours while highlighted. Picking the current value again
// reports it too.
Rectangle {
    id: menuButton
    property string tooltip
    property string iconName
    property bool highlighted: false
    property int current: 0
    property list<string> labels
    signal picked(int value)

    width: 40
    height: 40
    radius: 7
    color: "transparent"
    border.width: 1
    border.color: Theme.roles.border

    AppIconButton {
        id: face
        anchors.fill: parent
        iconName: menuButton.iconName
        iconSize: 20
        selected: menuButton.highlighted
        Accessible.name: menuButton.tooltip
        onClicked: menu.popup(face, 0, face.height)
        AppToolTip {
            visible: face.hovered && !menu.visible
            text: menuButton.tooltip
        }
    }

    AppMenu {
        id: menu
        objectName: menuButton.objectName + "-menu"
        Repeater {
            model: menuButton.labels
            delegate: AppMenuItem {
                id: entry
                required property string modelData
                required property int index
                objectName: menuButton.objectName + "-" + index
                height: 48
                leftPadding: 40
                text: modelData
                onTriggered: menuButton.picked(entry.index)
                AppIcon {
                    visible: entry.index === menuButton.current
                    anchors.left: parent.left
                    anchors.leftMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    name: "check"
                    size: 18
                    color: Theme.roles.accent
                }
            }
        }
    }
}
