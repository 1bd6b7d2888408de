import QtQuick
import QtQuick.Layouts
import Korvel.SourcePicker
import Korvel.Theme
import Korvel.Ui

// One entry of the picker's table, 66 high: a check box for media that can
// be picked, its still, title and second line, the column and one action.
Rectangle {
    id: row
    required property sourcePickerRow entry
    property bool busy: false
    property int columnWidth: 190
    signal activated
    signal checkToggled(bool checked)
    signal actionClicked

    objectName: row.entry.key
    implicitHeight: 66
    color: row.entry.selected ? Theme.roles.selectedBackground : "transparent"

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 0.5
        color: Theme.tone.border
    }
    MouseArea {
        anchors.fill: parent
        enabled: !row.busy && (row.entry.selectable || row.entry.action === "open")
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: row.activated()
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 8
        spacing: 0
        Item {
            Layout.preferredWidth: 44
            Layout.fillHeight: true
            AppCheckBox {
                anchors.centerIn: parent
                visible: row.entry.selectable
                enabled: !row.busy
                checked: row.entry.selected
                onToggled: row.checkToggled(checked)
            }
        }
        Rectangle {
            Layout.preferredWidth: row.entry.round ? 48 : 96
            Layout.preferredHeight: 48
            radius: row.entry.round ? 24 : 6
            color: Theme.tone.surface2
            clip: true
            AppIcon {
                anchors.centerIn: parent
                visible: still.failed || row.entry.thumbnail.length === 0
                name: row.entry.round ? "subscriptions" : "movie"
                size: 22
                color: Theme.roles.textMuted
            }
            AppCachedImage {
                id: still
                anchors.fill: parent
                visible: !still.failed && row.entry.thumbnail.length > 0
                url: row.entry.thumbnail
                borderRadius: parent.radius
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            spacing: 2
            AppText {
                Layout.fillWidth: true
                text: row.entry.title
                elide: Text.ElideRight
                maximumLineCount: 1
                color: row.entry.dimmed ? Theme.roles.textMuted : Theme.roles.text
            }
            AppText {
                Layout.fillWidth: true
                visible: row.entry.secondLine.length > 0
                text: row.entry.secondLine
                elide: Text.ElideRight
                maximumLineCount: 1
                color: row.entry.dimmed ? Theme.roles.danger : Theme.roles.textMuted
                textStyle: Theme.type.bodySmall
            }
        }
        RowLayout {
            Layout.preferredWidth: row.columnWidth
            Layout.maximumWidth: row.columnWidth
            Layout.leftMargin: 12
            spacing: 6
            AppIcon {
                visible: row.entry.columnIcon.length > 0
                name: row.entry.columnIcon
                size: 16
                color: Theme.roles.textSecondary
            }
            AppText {
                Layout.fillWidth: true
                text: row.entry.column
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.roles.textSecondary
                textStyle: Theme.type.bodySmall
            }
        }
        Item {
            Layout.preferredWidth: 40
            Layout.fillHeight: true
            AppIconButton {
                id: actionButton
                anchors.centerIn: parent
                objectName: row.entry.key + "-action"
                visible: row.entry.action.length > 0
                enabled: !row.busy
                iconName: row.entry.action === "open" ? "chevron_right"
                        : row.entry.action === "bell" ? "notifications" : "download"
                text: row.entry.actionTip
                AppToolTip {
                    visible: actionButton.hovered
                    text: actionButton.text
                }
                onClicked: row.actionClicked()
            }
        }
    }
}
