import QtQuick
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// One discovered upload: its selection box, the unread dot, the thumbnail,
// the title with its source and date, what became of its download, and
// the download and copy-link controls.
// The placeholder inside its Component reads the row by id.
// qmllint disable unqualified
Rectangle {
    id: row
    required property int index
    required property var itemId
    required property string title
    required property string channelName
    required property string thumbnail
    required property string published
    required property bool unread
    required property int admission
    required property string admissionKey
    required property bool selected
    property bool batchRunning: false
    signal selectionToggled(var itemId, bool selected)
    signal download(var itemId)
    signal copyLink(var itemId)

    // SubscriptionAdmissionState: notRequested, admitting, admitted, failed.
    readonly property bool adding: admission === 1
    readonly property bool admitted: admission === 2

    objectName: "following-feed-item-" + itemId
    implicitHeight: Math.max(112, texts.implicitHeight + 24)
    color: hover.hovered ? Theme.roles.surface2 : "transparent"
    HoverHandler { id: hover }

    AppCheckBox {
        id: box
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        checked: row.selected
        Accessible.name: row.title
        onToggled: row.selectionToggled(row.itemId, checked)
    }
    Item {
        id: dotSlot
        anchors.left: box.right
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        Rectangle {
            visible: row.unread
            anchors.centerIn: parent
            width: 9
            height: 9
            radius: 4.5
            color: Theme.roles.accent
        }
    }
    AppCachedImage {
        id: picture
        anchors.left: dotSlot.right
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 142
        height: 80
        url: row.thumbnail
        identity: "following-item-" + row.itemId
        borderRadius: 5
        backgroundColor: row.thumbnail.length === 0 ? Theme.scheme.surfaceContainerHighest : "transparent"
        errorView: Component {
            Rectangle {
                radius: 5
                color: Theme.scheme.surfaceContainerHighest
                AppIcon { anchors.centerIn: parent; name: "movie"; size: 28 }
            }
        }
    }
    Column {
        id: texts
        anchors.left: picture.right
        anchors.leftMargin: 12
        anchors.right: downloadButton.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        AppText {
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textStyle: Theme.type.titleSmall
            color: Theme.roles.text
        }
        AppText {
            width: parent.width
            text: row.published.length > 0 ? row.channelName + "  •  " + row.published : row.channelName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textSecondary
        }
        AppText {
            objectName: "following-admission-label"
            visible: row.admissionKey.length > 0
            width: parent.width
            text: visible ? L10n.tr.text(row.admissionKey) : ""
            elide: Text.ElideRight
            textStyle: Theme.type.bodySmall
            color: row.admission === 3 ? Theme.roles.danger : Theme.roles.textMuted
        }
    }
    Item {
        id: downloadButton
        anchors.right: moreButton.left
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        AppBusyIndicator {
            visible: row.adding
            anchors.centerIn: parent
            width: 16
            height: 16
        }
        AppIconButton {
            id: downloadIcon
            objectName: "following-item-download"
            visible: !row.adding
            anchors.fill: parent
            iconName: row.admitted ? "check_circle" : "download"
            enabled: !row.batchRunning && !row.admitted
            Accessible.name: L10n.tr.text("common.download")
            AppToolTip { visible: downloadIcon.hovered; text: L10n.tr.text("common.download") }
            onClicked: row.download(row.itemId)
        }
    }
    AppIconButton {
        id: moreButton
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        iconName: "more_vert"
        Accessible.name: L10n.tr.text("followingWorkspace.moreActions")
        AppToolTip { visible: moreButton.hovered; text: L10n.tr.text("followingWorkspace.moreActions") }
        onClicked: more.popup(moreButton, 0, moreButton.height)
    }
    AppMenu {
        id: more
        AppMenuItem {
            text: L10n.tr.text("followingWorkspace.copyLink")
            onTriggered: row.copyLink(row.itemId)
        }
    }
}
