import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// An item that has no download yet: its thumbnail, title and author, and
// its state; failed items can be picked for deletion or retried.
Rectangle {
    id: row
    required property string itemKey
    required property string title
    required property string author
    required property string thumbnail
    required property bool skeletonText
    required property bool showsProgress
    required property string statusText
    required property bool selectable
    required property bool selected
    required property bool retryable
    signal selectionToggled(bool selected)
    signal retryPressed()

    implicitHeight: Math.max(88, content.implicitHeight + 16)
    radius: Theme.radius.card
    color: row.selected ? Theme.roles.selectedBackground : "transparent"

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 12

        AppCheckBox {
            Layout.preferredWidth: 28
            visible: row.selectable
            objectName: "playlist-execution-item-selection-" + row.itemKey
            checked: row.selected
            onToggled: row.selectionToggled(checked)
        }
        Item {
            Layout.preferredWidth: 128
            Layout.preferredHeight: 72
            SkeletonBox {
                anchors.fill: parent
                visible: row.thumbnail.length === 0
            }
            AppCachedImage {
                anchors.fill: parent
                visible: row.thumbnail.length > 0
                url: row.thumbnail
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Column {
                visible: row.skeletonText
                Layout.fillWidth: true
                spacing: 10
                SkeletonLine {
                    lineWidth: 280
                }
                SkeletonLine {
                    lineWidth: 150
                }
            }
            AppText {
                Layout.fillWidth: true
                visible: !row.skeletonText
                text: row.title
                textStyle: Theme.type.bodyMedium
                weight: Font.Bold
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            AppText {
                Layout.fillWidth: true
                visible: !row.skeletonText && row.author.length > 0
                text: row.author
                textStyle: Theme.type.bodySmall
                color: Theme.roles.textMuted
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        AppBusyIndicator {
            visible: row.showsProgress
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
        }
        AppText {
            objectName: "playlist-execution-item-status-" + row.itemKey
            Layout.maximumWidth: 220
            text: row.statusText
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textMuted
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        AppIconButton {
            id: retryButton
            objectName: "playlist-execution-item-retry-" + row.itemKey
            visible: row.retryable
            iconName: "refresh"
            text: L10n.tr.text("common.retry")
            AppToolTip {
                visible: retryButton.hovered
                text: retryButton.text
            }
            onClicked: row.retryPressed()
        }
    }
}
