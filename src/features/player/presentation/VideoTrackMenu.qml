import QtQuick
import QtQuick.Templates as T
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Player

// The subtitles-and-audio menu, built again from the live tracks each time
// it opens: audio tracks, subtitles off, embedded tracks, the files beside
// the video and four commands.
T.Popup {
    id: menu
    margins: Theme.popupMargin
    objectName: "video_track_menu"
    required property VideoSubtitleController controller
    property list<trackMenuItem> rows: []

    onAboutToShow: rows = controller.menuItems()
    padding: 4
    implicitWidth: 300
    implicitHeight: Math.min(column.implicitHeight + topPadding + bottomPadding,
                             parent && parent.Window.window ? parent.Window.window.height - 96 : 640)

    background: Rectangle {
        radius: Theme.radius.input
        color: Theme.highContrast ? Theme.roles.surface1 : Theme.dark ? Theme.tone.surface2 : Theme.tone.surface1
        border.width: 1
        border.color: Theme.highContrast ? Theme.roles.outline : Theme.withAlpha(Theme.tone.border, 0.5)
        Elevation {
            radius: Theme.radius.input
            offset: 2
            spread: 6
            strength: Theme.dark ? 0.5 : 0.18
        }
    }

    // qmllint disable deferred-property-id unqualified
    contentItem: Flickable {
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: column
            width: parent.width
            Repeater {
                model: menu.rows
                delegate: Item {
                    id: row
                    required property trackMenuItem modelData
                    readonly property string kind: modelData.kind
                    readonly property string label: modelData.textKey.length > 0 ? L10n.tr.text(modelData.textKey)
                                                                                  : modelData.text
                    objectName: "video_track_menu_" + (kind === "heading" ? "heading_" + modelData.textKey
                                                                          : modelData.value)
                    width: column.width
                    height: kind === "divider" ? 9 : 48

                    Rectangle {
                        visible: row.kind === "divider"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 1
                        color: Theme.withAlpha(Theme.tone.border, 0.6)
                    }
                    Rectangle {
                        anchors.fill: parent
                        visible: row.kind === "check" || row.kind === "command"
                        color: Theme.roles.utilityAction
                        opacity: press.pressed ? 0.12 : press.containsMouse ? 0.08 : 0
                    }
                    Row {
                        visible: row.kind !== "divider"
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        AppIcon {
                            visible: row.kind === "check" || row.kind === "command"
                            anchors.verticalCenter: parent.verticalCenter
                            name: row.kind === "command" ? row.modelData.icon : "check"
                            size: 18
                            color: Theme.roles.text
                            opacity: row.kind === "command" || row.modelData.checked ? 1 : 0
                        }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.label
                            font.bold: row.kind === "heading"
                            color: row.kind === "heading" ? Theme.roles.textMuted : Theme.roles.text
                            elide: Text.ElideRight
                            width: Math.min(implicitWidth, column.width - 90)
                        }
                        Rectangle {
                            visible: row.modelData.chip.length > 0
                            anchors.verticalCenter: parent.verticalCenter
                            radius: 8
                            color: Theme.withAlpha(Theme.roles.info, 0.18)
                            width: chipText.implicitWidth + 12
                            height: 20
                            AppText {
                                id: chipText
                                anchors.centerIn: parent
                                text: row.modelData.chip
                                font.pixelSize: 11
                                color: Theme.roles.info
                            }
                        }
                    }
                    MouseArea {
                        id: press
                        anchors.fill: parent
                        enabled: row.kind === "check" || row.kind === "command"
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            menu.close()
                            menu.controller.choose(row.modelData.value)
                        }
                    }
                }
            }
        }
    }
    // qmllint enable deferred-property-id unqualified
}
