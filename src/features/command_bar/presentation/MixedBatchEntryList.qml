import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
// qmllint disable unqualified

// The draft's entries in order: a spinner until the draft exists, a short
// text while it is empty, else one row per entry with its actions.
Item {
    id: root
    required property MixedBatchImportDialogModel model
    property real textScale: 1
    function px(size) {
        return Math.round(size * root.textScale);
    }

    AppBusyIndicator {
        visible: root.model.initialising
        anchors.centerIn: parent
        width: 28
        height: 28
    }
    Text {
        objectName: "mixed-batch-empty"
        visible: !root.model.initialising && root.model.rows.length === 0
        anchors.centerIn: parent
        text: L10n.tr.text("mixedBatch.emptyEntries")
        color: Theme.roles.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: root.px(14)
    }

    ListView {
        id: list
        objectName: "mixed-batch-entries"
        anchors.fill: parent
        clip: true
        model: root.model.rows
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: AppScrollBar { policy: T.ScrollBar.AlwaysOn }

        delegate: Column {
            id: row
            required property mixedBatchRow modelData
            required property int index
            readonly property bool source: modelData.kind === "source"
            width: ListView.view.width - 12

            Rectangle { visible: row.index > 0; width: parent.width; height: 1; color: Theme.tone.border }

            Item {
                objectName: (row.source ? "mixed-batch-source-" : "mixed-batch-direct-") + row.modelData.id
                width: parent.width
                height: Math.max(74, texts.height + 20)

                Row {
                    id: leading
                    x: 4
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Item {
                        visible: !row.source
                        width: 44
                        height: 62
                        CommandBarIcon {
                            anchors.centerIn: parent
                            name: row.modelData.platformIcon
                            size: 22
                            color: Theme.roles.textMuted
                        }
                    }
                    MixedBatchThumbnail {
                        url: row.modelData.thumbnail
                        stacked: row.source
                    }
                }

                Column {
                    id: texts
                    x: leading.x + leading.width + 12
                    width: actions.x - x - 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        width: parent.width
                        text: row.modelData.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.roles.text
                        font.family: Theme.fontFamily
                        font.pixelSize: root.px(14)
                        font.weight: Font.DemiBold
                    }
                    Text {
                        width: parent.width
                        text: row.modelData.subtitle
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: Theme.roles.textSecondary
                        font.family: Theme.fontFamily
                        font.pixelSize: root.px(12)
                    }
                }

                Row {
                    id: actions
                    x: parent.width - width - 4
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    AppButton {
                        visible: row.source && row.modelData.selectionCount >= 1
                        objectName: "mixed-batch-edit-" + row.modelData.id
                        variant: "text"
                        enabled: row.modelData.canPick
                        text: L10n.tr.text("common.edit")
                        font.pixelSize: root.px(14)
                        onClicked: root.model.openSource(row.modelData.id)
                    }
                    AppIconButton {
                        id: chooseButton
                        visible: row.source && row.modelData.selectionCount === 0 && row.modelData.canPick
                        objectName: "mixed-batch-choose-" + row.modelData.id
                        iconName: "chevron_right"
                        Accessible.name: L10n.tr.text("mixedBatch.chooseMedia")
                        AppToolTip { visible: chooseButton.hovered; text: chooseButton.Accessible.name }
                        onClicked: root.model.openSource(row.modelData.id)
                    }
                    AppIconButton {
                        id: retryButton
                        visible: row.modelData.canRetry && (!row.source || row.modelData.selectionCount === 0)
                        objectName: "mixed-batch-retry-" + row.modelData.id
                        enabled: !root.model.busy
                        iconName: "refresh"
                        Accessible.name: L10n.tr.text("mixedBatch.retryAnalysis")
                        AppToolTip { visible: retryButton.hovered; text: retryButton.Accessible.name }
                        onClicked: root.model.retry(row.modelData.id)
                    }
                    AppIconButton {
                        id: removeButton
                        objectName: "mixed-batch-remove-" + row.modelData.id
                        enabled: !root.model.busy
                        iconName: "delete"
                        Accessible.name: L10n.tr.text(row.source ? "mixedBatch.removeSource" : "mixedBatch.removeLink")
                        AppToolTip { visible: removeButton.hovered; text: removeButton.Accessible.name }
                        onClicked: root.model.remove(row.modelData.id)
                    }
                }
            }

            Repeater {
                model: row.modelData.organization
                delegate: MixedBatchOrganizationRow {
                    required property mixedBatchOrganization modelData
                    width: row.width
                    entryId: row.modelData.id
                    organization: modelData
                    textScale: root.textScale
                    onToggled: value => root.model.toggleOrganization(row.modelData.id, value, modelData.isFolder)
                    onRenameRequested: root.model.editOrganizationName(row.modelData.id, modelData.isFolder)
                }
            }
            Item { visible: row.modelData.organization.length > 0; width: 1; height: 8 }
        }
    }
}
