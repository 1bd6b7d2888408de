import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Where the job writes and what its output is called.
Column {
    id: output
    required property StudioScreenController studio
    width: parent ? parent.width : 0
    spacing: 10
    Row {
        width: output.width
        spacing: 10
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "folder"
            color: Theme.roles.accent
        }
        Column {
            width: output.width - 34 - change.width - 10
            anchors.verticalCenter: parent.verticalCenter
            AppText {
                text: L10n.tr.text("studio.output.saveTo")
                textStyle: Theme.type.bodySmall
                color: Theme.roles.textMuted
            }
            AppText {
                id: folderName
                objectName: "studio-output-folder"
                width: parent.width
                elide: Text.ElideMiddle
                text: output.studio.outputDir.length > 0
                      ? output.studio.outputDir.replace(/\/+$/, "").split("/").pop()
                      : L10n.tr.text("studio.output.nextToSource")
                weight: Font.DemiBold
                color: Theme.roles.text
                HoverHandler { id: folderHover }
                ToolTip.visible: folderHover.hovered && output.studio.outputDir.length > 0
                ToolTip.text: output.studio.outputDir
            }
        }
        AppButton {
            id: change
            anchors.verticalCenter: parent.verticalCenter
            variant: "outlined"
            iconName: "folder_open"
            text: L10n.tr.text("studio.output.change")
            onClicked: output.studio.changeOutputDir()
        }
    }
    Row {
        width: output.width
        spacing: 10
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "drive_file_rename_outline"
        }
        AppTextField {
            objectName: "studio-output-name"
            width: output.width - 34
            label: L10n.tr.text("studio.output.nameHint")
            text: output.studio.outputName
            onTextEdited: output.studio.outputName = text
        }
    }
}
