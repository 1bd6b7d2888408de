import QtQuick
import QtQml
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// One followed source: its picture, name, handle and status line, and the
// menu of its commands. A click elsewhere on the row selects the source.
// The menu's delegates read the row by id.
// qmllint disable unqualified
Rectangle {
    id: row
    required property int index
    required property var sourceId
    required property string name
    required property string handle
    required property string platform
    required property string thumbnail
    required property string statusKey
    required property var statusArguments
    required property int statusCount
    required property int tone
    required property bool incomplete
    required property bool selected
    required property var menu
    signal picked(var sourceId)
    signal action(var sourceId, int action)

    objectName: "following_channel_" + sourceId
    height: 92
    color: selected ? Qt.alpha(Theme.roles.accent, 0.16) : hover.hovered ? Theme.roles.surface2 : "transparent"

    readonly property color toneColor: [Theme.roles.warning, Theme.roles.danger, Theme.roles.textMuted,
                                        Theme.roles.accent][tone]
    readonly property string statusText: statusCount >= 0
                                         ? L10n.tr.plural(statusKey, statusCount, statusArguments)
                                         : L10n.tr.named(statusKey, statusArguments)

    Accessible.role: Accessible.Button
    Accessible.name: name
    Accessible.onPressAction: row.picked(row.sourceId)

    HoverHandler { id: hover }
    TapHandler { onTapped: row.picked(row.sourceId) }

    Item {
        id: picture
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 52
        height: 52
        AppCachedImage {
            anchors.fill: parent
            url: row.thumbnail
            identity: "following-source-" + row.sourceId
            borderRadius: width / 2
            errorView: Component {
                Rectangle {
                    radius: width / 2
                    color: Theme.scheme.surfaceContainerHighest
                    AppIcon { anchors.centerIn: parent; name: "people"; size: 24 }
                }
            }
        }
    }

    Column {
        anchors.left: picture.right
        anchors.leftMargin: 12
        anchors.right: menuButton.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        AppText {
            width: parent.width
            text: row.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            textStyle: Theme.type.titleSmall
            color: Theme.roles.text
        }
        Row {
            visible: row.handle.length > 0
            width: parent.width
            spacing: 4
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                size: 13
                name: row.platform === "tiktok" ? "music_note" : row.platform === "instagram" ? "camera_alt" : "play_arrow"
            }
            AppText {
                width: parent.width - 17
                text: row.handle
                textFormat: Text.PlainText
                elide: Text.ElideRight
                textStyle: Theme.type.bodySmall
                color: Theme.roles.textSecondary
            }
        }
        AppText {
            objectName: "following-source-status"
            width: parent.width
            text: row.statusText
            textFormat: Text.PlainText
            elide: Text.ElideRight
            textStyle: Theme.type.bodySmall
            color: row.incomplete ? Theme.roles.danger : row.toneColor
            HoverHandler { id: statusHover; enabled: row.incomplete }
            AppToolTip {
                visible: row.incomplete && statusHover.hovered
                text: L10n.tr.text("followingWorkspace.incompleteCheckTooltip")
            }
        }
    }

    AppIconButton {
        id: menuButton
        objectName: "following-source-actions"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        iconName: "more_vert"
        Accessible.name: L10n.tr.text("followingWorkspace.actions")
        AppToolTip { visible: menuButton.hovered; text: L10n.tr.text("followingWorkspace.actions") }
        onClicked: actions.popup(menuButton, 0, menuButton.height)
    }

    AppMenu {
        id: actions
        objectName: "following-source-menu"
        Instantiator {
            model: row.menu
            delegate: AppMenuItem {
                required property var modelData
                objectName: "following-action-" + modelData.action
                text: L10n.tr.text(modelData.key)
                enabled: !modelData.busy
                onTriggered: row.action(row.sourceId, modelData.action)
            }
            onObjectAdded: (index, item) => actions.insertItem(index, item)
            onObjectRemoved: (index, item) => actions.removeItem(item)
        }
    }
}
