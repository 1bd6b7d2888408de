pragma ComponentBehavior: Bound
import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// The files of a batch, one job each; files dropped on it join the batch.
StudioPanelCard {
    id: list
    objectName: "studio-batch-list"
    required property StudioScreenController studio
    spacing: 8

    DropArea {
        parent: list
        anchors.fill: parent
        onDropped: (drop) => list.studio.dropOnBatch(drop.urls)
    }
    AppText {
        visible: list.studio.batchNames.length === 0
        text: L10n.tr.text("studio.batch.empty")
        color: Theme.roles.textMuted
    }
    Repeater {
        model: list.studio.batchNames
        delegate: Row {
            id: entry
            required property int index
            required property string modelData
            width: list.width - 40
            spacing: 10
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                text: entry.index + 1
                color: Theme.roles.textMuted
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                width: entry.width - 80
                text: entry.modelData
                elide: Text.ElideMiddle
                color: Theme.roles.text
            }
            AppIconButton {
                iconName: "delete"
                enabled: !list.studio.batchRunning
                Accessible.name: L10n.tr.text("common.delete")
                onClicked: list.studio.batchRemove(entry.index)
            }
        }
    }
    Row {
        spacing: 12
        AppButton {
            objectName: "studio-batch-add"
            variant: "outlined"
            iconName: "add"
            enabled: !list.studio.batchRunning
            text: L10n.tr.text(list.studio.batchNames.length > 0 ? "studio.addMore" : "studio.chooseFiles")
            onClicked: list.studio.batchAddFiles()
        }
        AppButton {
            objectName: "studio-batch-from-home"
            variant: "text"
            iconName: "download"
            enabled: !list.studio.batchRunning
            text: L10n.tr.text("studio.fromHome")
            onClicked: list.studio.batchAddFromHome()
        }
        AppText {
            visible: list.studio.batchNames.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.tr.plural("studio.batch.fileCount", list.studio.batchNames.length,
                                 {count: list.studio.batchNames.length})
            color: Theme.roles.textMuted
        }
    }
}
