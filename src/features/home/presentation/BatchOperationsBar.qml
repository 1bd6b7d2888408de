pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Home
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The actions for the selected downloads the manager lists; below 980 px the
// buttons show only their icons and rename and move go into "more".
Rectangle {
    id: bar
    objectName: "selection_toolbar_actions"
    required property HomeManagerModel manager
    // Inline in another view's footer: no background, side space or count of its own.
    property bool inline: false
    readonly property homeBatchCounts counts: manager.batch
    readonly property bool compact: width < 980
    implicitHeight: 48
    implicitWidth: actions.implicitWidth + (inline ? 0 : 24)
    radius: 6
    color: inline ? "transparent"
                  : Qt.rgba(Theme.roles.selectedBackground.r, Theme.roles.selectedBackground.g,
                            Theme.roles.selectedBackground.b, Theme.dark ? 0.4 : 0.5)

    Keys.onEscapePressed: bar.manager.deselectAll()

    component ActionButton: AppButton {
        id: action
        property string batchAction
        property bool destructive: false
        variant: "outlined"
        text: bar.compact ? "" : label
        property string label
        Accessible.name: label
        ToolTip.visible: bar.compact && hovered
        ToolTip.text: label
        labelColor: destructive ? Theme.roles.danger : Theme.roles.text
        onClicked: bar.manager.runBatchAction(action.batchAction)
    }

    RowLayout {
        id: actions
        anchors.fill: parent
        anchors.leftMargin: bar.inline ? 0 : 12
        anchors.rightMargin: bar.inline ? 0 : 12
        spacing: 6

        Text {
            objectName: "batch-selection-count"
            visible: !bar.inline
            Layout.maximumWidth: 140
            text: L10n.tr.named("batchOps.selected", {count: bar.manager.selectionCount})
            font.pixelSize: 14
            font.weight: Font.Medium
            color: Theme.roles.text
            elide: Text.ElideRight
        }
        Item { Layout.fillWidth: true; visible: !bar.inline }
        ActionButton { visible: bar.counts.pause > 0; batchAction: "pause"; iconName: "pause"; label: L10n.tr.text("downloads.pause") }
        ActionButton { visible: bar.counts.resume > 0; batchAction: "resume"; iconName: "play"; label: L10n.tr.text("downloads.resume") }
        ActionButton { visible: bar.counts.retry > 0; batchAction: "retry"; iconName: "system_update"; label: L10n.tr.text("batchOps.retry") }
        ActionButton { batchAction: "addToPlaylist"; iconName: "playlist_add"; label: L10n.tr.text("playlist.rowMenu.addTo") }
        ActionButton { visible: !bar.compact && bar.counts.file > 0; batchAction: "rename"; iconName: "build"; label: L10n.tr.text("batchOps.rename") }
        ActionButton { visible: !bar.compact && bar.counts.file > 0; batchAction: "move"; iconName: "arrow_forward"; label: L10n.tr.text("batchOps.move") }
        ActionButton {
            visible: bar.counts.remove > 0
            batchAction: "delete"
            destructive: true
            iconName: "close"
            label: L10n.tr.text("batchOps.delete")
        }
        AppButton {
            variant: "text"
            text: bar.compact ? "" : L10n.tr.text("batchOps.deselectAll")
            iconName: "close"
            Accessible.name: L10n.tr.text("batchOps.deselectAll")
            onClicked: bar.manager.deselectAll()
        }
        AppButton {
            id: moreButton
            objectName: "batch-actions-more"
            visible: bar.compact && bar.counts.file > 0
            variant: "outlined"
            iconName: "more"
            text: ""
            Accessible.name: L10n.tr.text("common.more")
            onClicked: moreMenu.open()
            AppMenu {
                id: moreMenu
                y: moreButton.height
                AppMenuItem { text: L10n.tr.text("batchOps.rename"); onTriggered: bar.manager.runBatchAction("rename") }
                AppMenuItem { text: L10n.tr.text("batchOps.move"); onTriggered: bar.manager.runBatchAction("move") }
            }
        }
    }
}
