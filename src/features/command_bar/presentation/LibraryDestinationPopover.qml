import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
// qmllint disable unqualified deferred-property-id

// Where the header's downloads go in a library: the Library Root, a
// collection, or a folder elsewhere. Opens under the location control.
CommandBarDialog {
    id: dialog
    required property LibraryDestinationDialogModel model
    property bool anchored: false
    property rect anchorRect: Qt.rect(0, 0, 0, 0)

    objectName: "library-destination-popover"
    modal: false
    dim: false
    minimumWidth: 280
    maximumWidth: 360
    padding: 0
    topPadding: 6
    bottomPadding: 6
    x: anchored ? Math.max(8, Math.min(anchorRect.x, (parent ? parent.width : 0) - width - 8)) : Math.round((parent ? parent.width - width : 0) / 2)
    y: anchored ? anchorRect.y + anchorRect.height + 6 : Math.round((parent ? parent.height - height : 0) / 2)
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onClosed: dialog.model.dismiss()

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 140 }
    }

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    header: Text {
        leftPadding: 16
        topPadding: 12
        bottomPadding: 4
        text: dialog.model.title
        color: Theme.roles.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }

    contentItem: ListView {
        implicitHeight: Math.min(360, contentHeight)
        implicitWidth: 320
        clip: true
        model: dialog.model.entries
        delegate: Rectangle {
            id: row
            required property libraryDestinationEntry modelData
            required property int index
            readonly property bool selected: modelData.selected
            objectName: "library-destination-" + index
            width: ListView.view.width
            height: 40
            color: selected ? Theme.withAlpha(Theme.roles.accent, 0.10) : mouse.containsMouse ? Theme.withAlpha(Theme.roles.accent, 0.05) : "transparent"
            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData.label
            Accessible.checked: selected
            Accessible.onPressAction: dialog.model.choose(row.index)

            CommandBarIcon {
                id: kindIcon
                x: 16 + row.modelData.depth * 16
                anchors.verticalCenter: parent.verticalCenter
                name: row.modelData.kind === "root" ? "home" : row.modelData.kind === "collection" ? "folder" : "folder_open"
                size: 18
                color: row.selected ? Theme.roles.accent : Theme.roles.textMuted
            }
            Text {
                x: kindIcon.x + kindIcon.width + 10
                width: row.width - x - (mark.visible ? mark.width + 24 : 16)
                anchors.verticalCenter: parent.verticalCenter
                text: row.modelData.label
                elide: Text.ElideRight
                color: Theme.roles.text
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: row.selected ? Font.DemiBold : Font.Normal
            }
            CommandBarIcon {
                id: mark
                visible: row.selected
                x: row.width - width - 16
                anchors.verticalCenter: parent.verticalCenter
                name: "check"
                size: 18
                color: Theme.roles.accent
            }
            MouseArea {
                id: mouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: dialog.model.choose(row.index)
            }
        }
    }
}
