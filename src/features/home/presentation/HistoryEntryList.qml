pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.DownloadList
import Korvel.Home
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The manager's rows where the virtualised downloads list is not used (the
// paged history, the history screen): one line per row with its
// selection box, title, platform, status and progress, and the empty,
// no-results, loading and error states of the manager body.
Item {
    id: body
    objectName: "history_entry_list"
    required property HomeManagerModel manager
    // The rows, an item model (a type QML gives no name); the history screen
    // narrows the filtered downloads by its own search.
    property QtObject entries: body.manager.listModel
    property bool paged: body.manager.pagedHistory
    property bool searching: body.manager.searchQuery.length > 0
    readonly property bool empty: list.count === 0

    function statusKey(name) {
        return "downloadStatus." + (name === "downloading" ? "active" : name)
    }

    // Newer history waits while the user is scrolled down or selecting.
    PendingResultsRefresh {
        id: refresh
        anchors.horizontalCenter: parent.horizontalCenter
        visible: body.paged && body.manager.historyHeld && !body.empty
        flickable: list
        onApplyRequested: body.manager.applyPendingResults()
    }
    Connections {
        target: body.manager
        function onHistoryChanged() {
            if (!body.manager.historyHeld && !body.manager.historyLoading)
                refresh.restore()
        }
    }

    ListView {
        id: list
        objectName: "download_list_view"
        anchors.fill: parent
        anchors.topMargin: refresh.visible ? refresh.height + 4 : 0
        visible: !body.empty
        clip: true
        spacing: 2
        model: body.entries
        reuseItems: true
        ScrollBar.vertical: AppScrollBar {}
        onAtYBeginningChanged: body.manager.setHistoryAtTop(atYBeginning)
        onAtYEndChanged: if (atYEnd && body.manager.historyHasMore) body.manager.loadMoreHistory()

        delegate: Rectangle {
            id: row
            // The row's model object: the paged history's roles or the downloads list's, by source.
            required property var model
            required property int index
            // -1 for a history entry that holds no download.
            readonly property real rowId: (body.paged ? model.representativeId : model.downloadId) ?? -1
            readonly property bool hasId: rowId >= 0
            readonly property string anchorIdentity: hasId ? String(rowId) : ""
            readonly property string statusName: body.paged ? model.status : model.statusName
            readonly property bool selected: body.manager.selectionCount >= 0 && hasId && body.manager.isSelected(rowId)
            width: ListView.view.width
            height: 52
            radius: 6
            color: selected ? Qt.rgba(Theme.roles.selectedBackground.r, Theme.roles.selectedBackground.g, Theme.roles.selectedBackground.b, 0.6) : index % 2 ? Theme.roles.surface1 : "transparent"

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 12
                spacing: 10
                AppCheckBox {
                    Layout.preferredWidth: 28
                    checked: row.selected
                    enabled: row.hasId
                    onClicked: body.manager.toggleSelected(row.rowId)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: row.model.title || row.model.filename || ""
                        font: Theme.type.bodyMedium.font
                        color: Theme.roles.text
                        elide: Text.ElideRight
                    }
                    Text {
                        Layout.fillWidth: true
                        text: [row.model.platform, L10n.tr.text(body.statusKey(row.statusName))].filter(t => t).join(" \u00B7 ")
                        font: Theme.type.bodySmall.font
                        color: Theme.roles.textMuted
                        elide: Text.ElideRight
                    }
                }
                AppProgressBar {
                    Layout.preferredWidth: 120
                    visible: row.statusName === "downloading"
                    value: Math.max(0, row.model.progress)
                }
            }
        }
    }

    AppStateView {
        objectName: "history_state_view"
        anchors.fill: parent
        visible: body.empty && !body.manager.historyLoading
        type: body.manager.historyFailed ? AppStateView.Type.Error : AppStateView.Type.Empty
        iconName: body.manager.historyFailed ? "error_outline"
                  : body.manager.totalCount > 0 ? "search_off" : "inbox"
        title: body.manager.historyFailed ? L10n.tr.text("common.error")
               : body.manager.totalCount > 0 || body.manager.hasActiveFilters ? L10n.tr.text("home.noResultsTitle")
               : L10n.tr.text("downloads.emptyTitle")
        message: body.manager.historyFailed ? L10n.tr.text("errors.unexpectedError")
                 : body.searching ? L10n.tr.text("home.noResultsSubtitle")
                 : body.manager.totalCount > 0 || body.manager.hasActiveFilters ? L10n.tr.text("home.noResultsFilterSubtitle")
                 : L10n.tr.text("downloads.emptySubtitle")
    }

    AppBusyIndicator {
        anchors.centerIn: parent
        visible: body.manager.historyLoading && body.empty
    }
}
