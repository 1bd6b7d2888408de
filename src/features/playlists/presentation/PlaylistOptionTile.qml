import QtQuick
import QtQuick.Layouts
import Korvel.Theme
import Korvel.Ui

// A framed 56 px option: icon, title over value, and an optional button.
Rectangle {
    id: tile
    property string iconName
    property string title
    property string value
    property string buttonIcon
    property string buttonTip
    property string buttonName
    property bool clickable: false
    signal clicked
    signal buttonClicked

    implicitHeight: 56
    radius: Theme.radius.card
    color: area.containsMouse && tile.clickable ? Theme.roles.selectedBackground : "transparent"
    border.color: Theme.tone.border
    border.width: 1
    Accessible.role: tile.clickable ? Accessible.Button : Accessible.StaticText
    Accessible.name: tile.title + " " + tile.value

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: tile.clickable
        cursorShape: tile.clickable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: tile.clicked()
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        spacing: 10
        AppIcon {
            name: tile.iconName
            size: 20
            color: Theme.roles.textSecondary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppText {
                Layout.fillWidth: true
                text: tile.title
                textStyle: Theme.type.labelSmall
                color: Theme.roles.textMuted
                elide: Text.ElideRight
            }
            AppText {
                Layout.fillWidth: true
                text: tile.value
                textStyle: Theme.type.bodyMedium
                color: Theme.roles.text
                elide: Text.ElideRight
            }
        }
        AppIcon {
            visible: tile.clickable
            name: "expand_more"
            size: 20
            color: Theme.roles.textSecondary
        }
        AppIconButton {
            id: tileButton
            visible: tile.buttonIcon.length > 0
            objectName: tile.buttonName
            iconName: tile.buttonIcon
            text: tile.buttonTip
            AppToolTip {
                visible: tileButton.hovered
                text: tileButton.text
            }
            onClicked: tile.buttonClicked()
        }
    }
}
