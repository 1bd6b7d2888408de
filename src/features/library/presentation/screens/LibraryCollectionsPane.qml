import QtQuick
import Korvel.Library
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The delegates read the ids of this file, which the linter of Qt 6.4 takes as unknown there.
// qmllint disable unqualified

// The collections pane: the folder filter over the tree of the Library
// Root. A line takes media dragged from this screen's rows.
Item {
    id: pane
    required property LibraryScreenState state

    AppTextField {
        id: filter
        objectName: "library-folder-filter"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        label: L10n.tr.text("libraryExplorer.filterFolders")
        // A reopened screen shows the filter it keeps.
        text: pane.state.explorer.folderSearch
        onTextEdited: pane.state.explorer.setFolderSearch(text)
    }

    ListView {
        id: lines
        objectName: "library-tree"
        anchors.top: filter.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        model: pane.state.tree
        boundsBehavior: Flickable.StopAtBounds
        activeFocusOnTab: true
        // F2 renames the selected collection, Delete asks how it goes.
        Keys.onPressed: event => {
            const selected = pane.state.explorer.selectedCollectionId
            if (selected.length === 0)
                return
            if (event.key === Qt.Key_F2)
                pane.state.startRename(selected)
            else if (event.key === Qt.Key_Delete)
                pane.state.startDelete(selected)
            else
                return
            event.accepted = true
        }
        delegate: LibraryTreeLine {
            width: lines.width
            state: pane.state
            onChosen: lines.forceActiveFocus()
        }
    }
}
