import QtQuick
import Korvel.Library
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The delegates read the ids of this file, which the linter of Qt 6.4 takes as unknown there.
// qmllint disable unqualified

// The folder rows of the current node, then its page of media, and the
// footer with the count and the pages.
Item {
    id: content
    required property LibraryScreenState state

    function lx(key: string): string {
        return L10n.tr.text("libraryExplorer." + key)
    }

    ListView {
        id: list
        objectName: "library-content"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: content.state.items
        header: Column {
            width: list.width
            Repeater {
                model: content.state.folders
                delegate: LibraryFolderRow {
                    width: list.width
                    state: content.state
                }
            }
        }
        delegate: LibraryMediaRow {
            width: list.width
            state: content.state
        }
    }

    AppText {
        objectName: "library-empty"
        anchors.centerIn: list
        visible: list.count === 0 && content.state.folders.count === 0
        text: content.state.explorer.storageOffline ? content.lx("storageOfflineBody") : content.lx("emptyFolder")
        color: Theme.roles.textSecondary
    }

    Item {
        id: footer
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 40
        AppText {
            objectName: "library-count"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 16
            text: L10n.tr.plural("libraryExplorer.itemCount", content.state.itemCount, {count: content.state.itemCount})
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textSecondary
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: 8
            visible: content.state.pageCount > 1
            AppIconButton {
                iconName: "chevron_left"
                enabled: content.state.explorer.page > 0
                Accessible.name: content.lx("previousPage")
                onClicked: content.state.explorer.setPage(content.state.explorer.page - 1)
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.tr.named("libraryExplorer.pageOf", {page: content.state.explorer.page + 1,
                                                              pages: content.state.pageCount})
            }
            AppIconButton {
                iconName: "chevron_right"
                enabled: content.state.explorer.page + 1 < content.state.pageCount
                Accessible.name: content.lx("nextPage")
                onClicked: content.state.explorer.setPage(content.state.explorer.page + 1)
            }
        }
    }
}
