import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// The input: a drop target with a picker, or the chosen file with its facts.
Rectangle {
    id: zone
    objectName: "studio-file-zone"
    required property StudioScreenController studio
    implicitHeight: studio.hasInput ? 76 : 200
    radius: Theme.radius.card
    color: studio.dragging ? Theme.withAlpha(Theme.roles.accent, 0.08) : "transparent"
    border.width: studio.dragging ? 2 : 1
    border.color: studio.dragging ? Theme.roles.accent : Theme.tone.border

    DropArea {
        anchors.fill: parent
        onEntered: zone.studio.dragging = true
        onExited: zone.studio.dragging = false
        onDropped: (drop) => zone.studio.dropOnZone(drop.urls)
    }

    Column {
        visible: !zone.studio.hasInput
        anchors.centerIn: parent
        width: parent.width - 40
        spacing: 8
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "upload"
            size: 36
            color: Theme.roles.accent
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.tr.text(zone.studio.dragging ? "studio.drop.active" : "studio.drop.idle")
            textStyle: Theme.type.titleSmall
            weight: Font.DemiBold
            color: Theme.roles.text
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.tr.text("studio.drop.hint")
            wrapMode: Text.Wrap
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textMuted
        }
        AppButton {
            objectName: "studio-choose-file"
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: "folder_open"
            text: L10n.tr.text("studio.drop.chooseFile")
            onClicked: zone.studio.pickFile()
        }
        AppButton {
            objectName: "studio-from-home"
            anchors.horizontalCenter: parent.horizontalCenter
            variant: "outlined"
            iconName: "download"
            text: L10n.tr.text("studio.fromHome")
            onClicked: zone.studio.pickFromHome()
        }
    }

    Row {
        visible: zone.studio.hasInput
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: zone.studio.inputKindIcon
            size: 28
            color: Theme.roles.accent
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 40 - replace.width - remove.width - 36
            AppText {
                objectName: "studio-input-name"
                width: parent.width
                text: zone.studio.inputName
                elide: Text.ElideMiddle
                weight: Font.DemiBold
                color: Theme.roles.text
            }
            Row {
                spacing: 6
                AppBusyIndicator {
                    visible: zone.studio.probing
                    width: 14
                    height: 14
                    shown: visible
                }
                AppText {
                    objectName: "studio-input-meta"
                    text: zone.studio.inputMeta
                    textStyle: Theme.type.bodySmall
                    color: Theme.roles.textMuted
                }
            }
        }
        AppButton {
            id: replace
            anchors.verticalCenter: parent.verticalCenter
            variant: "outlined"
            text: L10n.tr.text("studio.replaceFile")
            onClicked: zone.studio.pickFile()
        }
        AppIconButton {
            id: remove
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            Accessible.name: L10n.tr.text("studio.removeFile")
            onClicked: zone.studio.clearFile()
        }
    }
}
