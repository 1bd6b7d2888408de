pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Theme
import Korvel.L10n
import Korvel.DownloadList

// A TikTok post in place of the manager's list: the way back, a header
// with the post's formats and statuses, its outputs as ordinary rows, and
// a footer with the file count and select-all over the post's own outputs.
ColumnLayout {
    id: view
    required property TikTokPostDetailModel post
    // The host's batch actions over the post's selected outputs; shown in
    // the footer while any of them is selected.
    property Component batchActions: null
    readonly property color dividerColor: Qt.rgba(Theme.roles.outline.r, Theme.roles.outline.g,
                                                  Theme.roles.outline.b, 0.55)

    objectName: "tiktok_post_detail_" + post.groupId
    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        spacing: 0
        Button {
            objectName: "tiktok_post_detail_back"
            flat: true
            enabled: view.post.canGoBack
            leftPadding: 4
            rightPadding: 4
            contentItem: Text {
                text: view.post.backLabel
                font.pixelSize: 14
                color: Theme.roles.text
            }
            onClicked: view.post.back()
        }
        MaterialIcon {
            name: LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
            size: 18
            color: Theme.roles.textSecondary
        }
        Text {
            Layout.leftMargin: 4
            Layout.fillWidth: true
            text: view.post.title
            elide: Text.ElideRight
            font.pixelSize: 16
            color: Theme.roles.textSecondary
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: view.dividerColor }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        Layout.topMargin: 12
        Layout.bottomMargin: 12
        spacing: 16
        Rectangle {
            implicitWidth: 48
            implicitHeight: 48
            radius: Theme.radius.card
            color: "black"
            // Drawn as on a dark theme: the tile is black in both.
            PlatformIcon {
                anchors.centerIn: parent
                width: 28
                height: 28
                platform: "tiktok"
                dark: true
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: view.post.title
                elide: Text.ElideRight
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.roles.text
            }
            Text {
                Layout.fillWidth: true
                text: view.post.description
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 14
                color: Theme.roles.textSecondary
            }
        }
        Button {
            flat: true
            enabled: view.post.canOpenFolder
            contentItem: Row {
                spacing: 6
                opacity: view.post.canOpenFolder ? 1 : 0.5
                MaterialIcon { name: "folder_open"; size: 18; color: Theme.roles.accent }
                Text {
                    text: L10n.tr.text("notification.openFolder")
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: Theme.roles.accent
                }
            }
            onClicked: view.post.openFolder(view)
        }
        LaneButton {
            id: more
            objectName: "tiktok_post_detail_more"
            glyph: "more_vert"
            tip: L10n.tr.text("common.more")
            onClicked: {
                postMenu.entries = view.post.menu()
                postMenu.popup(more, 0, more.height)
            }
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: view.dividerColor }

    DownloadListView {
        Layout.fillWidth: true
        Layout.fillHeight: true
        controller: view.post.list
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: view.dividerColor }

    // Placed by hand rather than as a row layout: Qt 6.4's nested layouts
    // leave a bar that appears in a footer of unchanged size where its empty
    // slot was.
    Item {
        id: footer
        objectName: "tiktok_post_detail_footer"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        // At least 60 px with the space above and below.
        implicitHeight: Math.max(44, fileCount.implicitHeight, selectAll.implicitHeight,
                                 batchSlot.visible ? batchSlot.height : 0)
        Text {
            id: fileCount
            objectName: "tiktok_post_file_count"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: view.post.fileCountText
            font.pixelSize: 14
            color: Theme.roles.text
        }
        Loader {
            id: batchSlot
            objectName: "tiktok_post_batch_actions"
            active: view.batchActions !== null
            visible: active && view.post.selectAllState > 0
            anchors.right: selectAll.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            // The bar takes the width it needs, never more than the count and
            // select-all leave free; clipped so that a bar squeezed below its
            // narrowest form still never draws over them.
            width: Math.min(item ? (item as Item).implicitWidth : 0,
                            Math.max(0, footer.width - fileCount.implicitWidth - selectAll.width - 16))
            height: item ? (item as Item).implicitHeight : 0
            clip: true
            sourceComponent: view.batchActions
        }
        AbstractButton {
            id: selectAll
            objectName: "tiktok_post_select_all"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: implicitContentWidth + 8
            implicitHeight: 32
            Accessible.role: Accessible.CheckBox
            Accessible.name: L10n.tr.text("batchOps.selectAll")
            Accessible.checked: view.post.selectAllState === 2
            contentItem: Row {
                leftPadding: 4
                spacing: 8
                SelectionCheckbox {
                    anchors.verticalCenter: parent.verticalCenter
                    selected: view.post.selectAllState === 2
                    partial: view.post.selectAllState === 1
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: L10n.tr.text("batchOps.selectAll")
                    font.pixelSize: 14
                    color: Theme.roles.text
                }
            }
            background: Rectangle {
                radius: Theme.radius.button
                color: selectAll.hovered ? Theme.roles.surface3 : "transparent"
                border.width: selectAll.visualFocus ? 2 : 0
                border.color: Theme.roles.focus
            }
            onClicked: view.post.toggleSelectAll()
        }
    }

    Menu {
        id: postMenu
        margins: Theme.popupMargin
        property list<tikTokPostMenuEntry> entries: []
        Repeater {
            model: postMenu.entries
            MenuItem {
                required property tikTokPostMenuEntry modelData
                objectName: "tiktok_post_menu_" + modelData.name
                implicitHeight: 48
                enabled: modelData.enabled
                text: modelData.label
                onTriggered: view.post.runMenuEntry(modelData.name, view)
            }
        }
    }
}
