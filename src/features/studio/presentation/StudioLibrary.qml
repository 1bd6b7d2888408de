pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Every job of the queue: status tabs, the search and the grouping, the
// selected jobs' bar, then a header per group and a row per job.
Item {
    id: library
    objectName: "studio-library"
    required property StudioLibraryModel model
    readonly property var groupings: [{value: "tool", key: "studioLibrarySurface.groupTool"},
                                      {value: "date", key: "studioLibrarySurface.groupDate"},
                                      {value: "type", key: "studioLibrarySurface.groupType"}]

    function groupLabel(value: string): string {
        for (const g of groupings)
            if (g.value === value)
                return L10n.tr.named("studioLibrarySurface.groupBy", {group: L10n.tr.text(g.key)})
        return ""
    }
    // Asks before files are deleted; `ids` is one job's id, or none for the selection.
    function askDelete(jobId: string) {
        confirm.jobId = jobId
        const count = jobId.length > 0 ? 1 : library.model.selectedCount
        confirm.title = count === 1 ? L10n.tr.text("studioLibrarySurface.deleteOneTitle")
                                    : L10n.tr.named("studioLibrarySurface.deleteManyTitle", {count: count})
        confirm.message = count === 1 ? L10n.tr.text("studioLibrarySurface.deleteOneBody")
                                      : L10n.tr.named("studioLibrarySurface.deleteManyBody", {count: count})
        confirm.open()
    }

    Column {
        id: top
        width: parent.width
        spacing: 12

        Flickable {
            width: parent.width
            height: 40
            contentWidth: tabs.implicitWidth
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Row {
                id: tabs
                spacing: 8
                Repeater {
                    model: library.model.tabs
                    delegate: Rectangle {
                        id: tab
                        required property var modelData
                        objectName: "studio-library-tab-" + modelData.filter
                        width: tabText.implicitWidth + 28
                        height: 36
                        radius: 18
                        color: modelData.selected ? Theme.withAlpha(Theme.roles.accent, 0.12) : "transparent"
                        border.width: 1
                        border.color: modelData.selected ? Theme.roles.accent : Theme.tone.border
                        AppText {
                            id: tabText
                            anchors.centerIn: parent
                            textFormat: Text.StyledText
                            text: L10n.tr.text(tab.modelData.labelKey) + "  <b>" + tab.modelData.count + "</b>"
                            color: tab.modelData.selected ? Theme.roles.accent : Theme.roles.text
                        }
                        TapHandler {
                            onTapped: library.model.filter = tab.modelData.filter
                        }
                        HoverHandler {
                            cursorShape: Qt.PointingHandCursor
                        }
                    }
                }
            }
        }
        Row {
            width: parent.width
            spacing: 8
            AppTextField {
                id: search
                objectName: "studio-library-search"
                width: parent.width - groupButton.width - 8
                // The kept search shows when the library opens again.
                text: library.model.search
                label: L10n.tr.named("studioLibrarySurface.searchFiles", {count: library.model.totalJobs})
                onTextEdited: library.model.search = text
            }
            AppButton {
                id: groupButton
                objectName: "studio-library-group"
                anchors.verticalCenter: parent.verticalCenter
                variant: "outlined"
                iconName: "filter_list"
                text: library.groupLabel(library.model.groupBy)
                onClicked: groupMenu.popup(groupButton, 0, groupButton.height)
                AppMenu {
                    id: groupMenu
                    Repeater {
                        model: library.groupings
                        delegate: AppMenuItem {
                            required property var modelData
                            text: library.groupLabel(modelData.value)
                            onTriggered: library.model.groupBy = modelData.value
                        }
                    }
                }
            }
        }
        Rectangle {
            objectName: "studio-library-batch-bar"
            visible: library.model.selectedCount > 0
            width: parent.width
            height: 48
            radius: 10
            color: Theme.withAlpha(Theme.roles.accent, 0.08)
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.tr.named("youtubePlaylist.selectedCount", {count: library.model.selectedCount})
                    weight: Font.DemiBold
                    color: Theme.roles.text
                }
                AppButton {
                    objectName: "studio-library-select-all"
                    variant: "text"
                    text: L10n.tr.text(library.model.allSelected ? "youtubePlaylist.deselectAll" : "youtubePlaylist.selectAll")
                    onClicked: library.model.toggleSelectAll()
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                AppButton {
                    objectName: "studio-library-remove"
                    variant: "text"
                    text: L10n.tr.text("converter.jobActions.remove")
                    onClicked: library.model.removeSelected()
                }
                AppButton {
                    objectName: "studio-library-delete"
                    variant: "text"
                    foreground: Theme.tone.dangerText
                    text: L10n.tr.text("studioLibrarySurface.deleteFiles")
                    onClicked: library.askDelete("")
                }
            }
        }
    }

    Column {
        objectName: "studio-library-empty"
        visible: library.model.totalJobs === 0
        anchors.top: top.bottom
        anchors.topMargin: 48
        width: parent.width
        spacing: 8
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "video_collection"
            size: 40
            color: Theme.roles.textMuted
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.tr.text("studioLibrarySurface.noFilesTitle")
            weight: Font.DemiBold
            color: Theme.roles.text
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: L10n.tr.text("studioLibrarySurface.noFilesSubtitle")
            color: Theme.roles.textMuted
        }
    }
    AppText {
        objectName: "studio-library-no-matches"
        visible: library.model.totalJobs > 0 && !library.model.hasVisible
        anchors.top: top.bottom
        anchors.topMargin: 48
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: L10n.tr.text("studioLibrarySurface.noMatches")
        color: Theme.roles.textMuted
    }

    ListView {
        id: rows
        objectName: "studio-library-rows"
        visible: library.model.hasVisible
        anchors.top: top.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {}
        model: library.model
        delegate: Item {
            id: row
            required property int index
            required property bool header
            required property string label
            required property int count
            required property string jobId
            required property string name
            required property string status
            required property string meta
            required property string tone
            required property bool selected
            required property bool finished
            required property bool canPlay
            width: rows.width
            height: header ? 40 : 64

            AppText {
                visible: row.header
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                text: row.label.toUpperCase() + "  " + row.count
                textStyle: Theme.type.labelMedium
                weight: Font.Bold
                color: Theme.roles.textSecondary
            }
            Rectangle {
                objectName: "studio-library-row-" + row.jobId
                visible: !row.header
                anchors.fill: parent
                anchors.bottomMargin: 4
                radius: 10
                color: row.selected ? Theme.withAlpha(Theme.roles.accent, 0.08) : "transparent"
                border.width: row.selected ? 1 : 0
                border.color: Theme.roles.accent
                AppCheckBox {
                    id: box
                    objectName: "studio_history_select_" + row.jobId
                    anchors.left: parent.left
                    anchors.leftMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    // Its indicator alone would leave it no width to press.
                    width: 32
                    height: 40
                    checked: row.selected
                    enabled: row.finished
                    onToggled: library.model.toggle(row.jobId)
                }
                StudioStatusGlyph {
                    id: glyph
                    anchors.left: parent.left
                    anchors.leftMargin: 44
                    anchors.verticalCenter: parent.verticalCenter
                    width: 26
                    height: 26
                    radius: 7
                    iconSize: 15
                    status: row.status
                }
                Column {
                    anchors.left: glyph.right
                    anchors.leftMargin: 10
                    anchors.right: actions.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    AppText {
                        width: parent.width
                        text: row.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        weight: Font.DemiBold
                        color: Theme.roles.text
                    }
                    AppText {
                        id: metaText
                        width: parent.width
                        text: row.meta
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        textStyle: Theme.type.bodySmall
                        weight: row.tone === "success" ? Font.DemiBold : Font.Normal
                        color: row.tone === "success" ? Theme.tone.success
                             : row.tone === "danger" ? Theme.tone.dangerText : Theme.roles.textSecondary
                        ToolTip.visible: metaHover.hovered && metaText.truncated
                        ToolTip.text: row.meta
                        HoverHandler {
                            id: metaHover
                        }
                    }
                }
                Row {
                    id: actions
                    anchors.right: parent.right
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    LibraryAction {
                        visible: row.canPlay
                        iconName: "play_arrow"
                        tip: "youtubeSearch.play"
                        onClicked: library.model.play(row.jobId)
                    }
                    LibraryAction {
                        visible: row.status === "completed"
                        iconName: "folder_open"
                        tip: "youtubeSearch.openFolder"
                        onClicked: library.model.reveal(row.jobId)
                    }
                    LibraryAction {
                        visible: row.status === "failed"
                        iconName: "refresh"
                        tip: "youtubeSearch.retry"
                        onClicked: library.model.retry(row.jobId)
                    }
                    LibraryAction {
                        visible: !row.finished
                        iconName: "close"
                        tip: "common.cancel"
                        onClicked: library.model.cancel(row.jobId)
                    }
                    LibraryAction {
                        id: more
                        objectName: "studio-library-more-" + row.jobId
                        visible: row.finished
                        iconName: "more_vert"
                        tip: "common.more"
                        onClicked: moreMenu.popup(more, 0, more.height)
                        AppMenu {
                            id: moreMenu
                            AppMenuItem {
                                objectName: "reveal"
                                visible: row.status === "completed"
                                height: visible ? implicitHeight : 0
                                text: L10n.tr.text("youtubeSearch.openFolder")
                                onTriggered: library.model.reveal(row.jobId)
                            }
                            AppMenuItem {
                                objectName: "remove"
                                text: L10n.tr.text("rightPanel.actionRemoveFromList")
                                onTriggered: library.model.removeOne(row.jobId)
                            }
                            AppMenuItem {
                                objectName: "delete"
                                text: L10n.tr.text("studioLibrarySurface.deleteFile")
                                textColor: Theme.tone.dangerText
                                onTriggered: library.askDelete(row.jobId)
                            }
                        }
                    }
                }
            }
        }
    }

    AppConfirmDialog {
        id: confirm
        objectName: "studio-library-confirm"
        property string jobId
        confirmLabel: L10n.tr.text("common.delete")
        onAnswered: (yes) => {
            if (!yes)
                return
            if (confirm.jobId.length > 0)
                library.model.deleteOne(confirm.jobId)
            else
                library.model.deleteSelected()
        }
    }

    component LibraryAction: AppIconButton {
        property string tip
        ToolTip.visible: hovered
        ToolTip.delay: 500
        ToolTip.text: L10n.tr.text(tip)
    }
}
