import QtQuick
import Korvel.Library
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
import Korvel.Ui.Core

// qmllint disable deferred-property-id

// The library explorer: the collections pane beside the toolbar over the
// content, folder rows first, then the page of media. Every value and
// action comes from the screen's state.
Item {
    id: screen
    objectName: "library-screen"
    required property LibraryScreenState state
    readonly property LibraryExplorerNotifier explorer: screen.state.explorer

    function lx(key: string): string {
        return L10n.tr.text("libraryExplorer." + key)
    }

    Connections {
        target: screen.state
        function onToast(text: string, error: bool) {
            if (error)
                AppSnackBar.error(text)
            else
                AppSnackBar.success(text)
        }
        function onOpenFailed(text: string, action: string, mediaId: string) {
            AppSnackBar.error(text, action, () => screen.state.revealItem(mediaId))
        }
        function onNameRequested(request: int, collectionId: string, parentId: string, initialName: string) {
            nameDialog.request = request
            nameDialog.collectionId = collectionId
            nameDialog.parentId = parentId
            nameDialog.excludeId = request === LibraryScreenState.Rename ? collectionId : ""
            nameField.text = initialName
            nameDialog.open()
        }
        function onDeleteRequested(collectionId: string, name: string, entries: int, size: string) {
            deleteDialog.collectionId = collectionId
            deleteDialog.name = name
            deleteDialog.entries = entries
            deleteDialog.size = size
            deleteDialog.open()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.roles.background
    }

    LibraryCollectionsPane {
        id: pane
        objectName: "library-collections-pane"
        state: screen.state
        width: screen.state.treeWidth
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
    }

    Rectangle {
        id: divider
        width: 1
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: pane.right
        color: Theme.roles.border
    }

    Item {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: divider.right
        anchors.right: parent.right

        LibraryToolbar {
            id: toolbar
            state: screen.state
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
        }

        Rectangle {
            objectName: "library-busy-line"
            anchors.top: toolbar.bottom
            width: parent.width
            height: 2
            visible: screen.state.busy
            color: Theme.roles.accent
        }

        LibraryContent {
            state: screen.state
            anchors.top: toolbar.bottom
            anchors.topMargin: 2
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }

    AppDialog {
        id: nameDialog
        objectName: "library-name-dialog"
        property int request: LibraryScreenState.Create
        property string collectionId
        property string parentId
        property string excludeId
        readonly property string problem: screen.state.nameProblem(nameField.text, parentId, excludeId)
        title: request === LibraryScreenState.Create ? screen.lx("newFolder") : screen.lx("renameCollection")
        onOpened: nameField.forceActiveFocus()

        function submit() {
            if (problem.length > 0 || nameField.text.trim().length === 0)
                return
            screen.state.submitName(request, collectionId, nameField.text)
            close()
        }

        contentItem: AppTextField {
            id: nameField
            objectName: "library-name-field"
            implicitWidth: 360
            label: screen.lx("name")
            maximumLength: 120
            errorText: nameField.text.length > 0 ? nameDialog.problem : ""
            onAccepted: nameDialog.submit()
        }

        footer: Row {
            layoutDirection: Qt.RightToLeft
            spacing: 8
            padding: 24
            topPadding: 8
            AppButton {
                objectName: "library-name-submit"
                text: nameDialog.request === LibraryScreenState.Create ? screen.lx("create") : screen.lx("rename")
                enabled: nameDialog.problem.length === 0 && nameField.text.trim().length > 0
                onClicked: nameDialog.submit()
            }
            AppButton {
                variant: "text"
                text: L10n.tr.text("common.cancel")
                onClicked: nameDialog.close()
            }
        }
    }

    // How a collection goes: its contents up into the parent, only if
    // empty, or with everything in it after a second question.
    AppDialog {
        id: deleteDialog
        objectName: "library-delete-dialog"
        property string collectionId
        property string name
        property int entries
        property string size
        maximumWidth: 560
        title: L10n.tr.named("libraryExplorer.deleteFolderTitle", {name: name})

        function choose(mode: int) {
            close()
            if (mode === 2)
                permanentDialog.open()
            else
                screen.state.submitDelete(collectionId, mode)
        }

        contentItem: AppText {
            width: 480
            wrapMode: Text.Wrap
            text: L10n.tr.named("libraryExplorer.deleteFolderBody", {count: deleteDialog.entries, size: deleteDialog.size})
            color: Theme.roles.textSecondary
        }

        footer: Flow {
            layoutDirection: Qt.RightToLeft
            spacing: 8
            padding: 24
            topPadding: 8
            AppButton {
                objectName: "library-delete-everything"
                text: screen.lx("deleteEverything")
                fillColor: Theme.roles.danger
                onClicked: deleteDialog.choose(2)
            }
            AppButton {
                objectName: "library-delete-if-empty"
                variant: "outlined"
                text: screen.lx("deleteIfEmpty")
                onClicked: deleteDialog.choose(0)
            }
            AppButton {
                objectName: "library-delete-move-up"
                variant: "outlined"
                text: screen.lx("moveContentsToParent")
                onClicked: deleteDialog.choose(1)
            }
            AppButton {
                variant: "text"
                text: L10n.tr.text("common.cancel")
                onClicked: deleteDialog.close()
            }
        }
    }

    AppDialog {
        id: permanentDialog
        objectName: "library-delete-permanent-dialog"
        title: screen.lx("deleteFilesPermanentlyTitle")
        contentItem: AppText {
            width: 420
            wrapMode: Text.Wrap
            text: L10n.tr.named("libraryExplorer.deleteFolderPermanentBody", {name: deleteDialog.name})
            color: Theme.roles.textSecondary
        }
        footer: Row {
            layoutDirection: Qt.RightToLeft
            spacing: 8
            padding: 24
            topPadding: 8
            AppButton {
                objectName: "library-delete-permanently"
                text: screen.lx("deletePermanently")
                fillColor: Theme.roles.danger
                onClicked: {
                    permanentDialog.close()
                    screen.state.submitDelete(deleteDialog.collectionId, 2)
                }
            }
            AppButton {
                variant: "text"
                text: L10n.tr.text("common.cancel")
                onClicked: permanentDialog.close()
            }
        }
    }
}
