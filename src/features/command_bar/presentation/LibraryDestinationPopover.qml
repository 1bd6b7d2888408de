import QtQuick
import QtQuick.Controls.Basic as Basic
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
import Korvel.Ui.Core
// qmllint disable unqualified deferred-property-id

// Where downloads go in a library: the Library Root, a collection of its
// tree, or a folder elsewhere. Sits under (or above) the control that
// opened it; the model places it.
CommandBarDialog {
    id: dialog
    required property LibraryDestinationDialogModel model
    readonly property rect frame: dialog.model.placement(parent ? parent.width : 0, parent ? parent.height : 0,
                                                         dialog.model.treeArea)

    objectName: "library-destination-popover"
    modal: true
    dim: false
    minimumWidth: 0
    maximumWidth: 440
    padding: 0
    topPadding: 0
    x: frame.x
    y: frame.y
    width: frame.width
    height: frame.height
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onClosed: dialog.model.dismiss()

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 140; easing.type: Easing.OutCubic }
    }

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
        function onFailed(message: string) {
            AppSnackBar.error(message);
        }
    }

    header: Item {
        implicitHeight: 48
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: closeButton.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignLeft
            text: dialog.model.title
            elide: Text.ElideRight
            color: Theme.roles.text
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        AppIconButton {
            id: closeButton
            objectName: "library-destination-close"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            iconSize: 18
            Accessible.name: L10n.tr.text("common.close")
            onClicked: dialog.model.dismiss()
            AppToolTip {
                visible: closeButton.hovered
                text: L10n.tr.text("common.close")
            }
        }
    }

    contentItem: Column {
        Rectangle { width: parent.width; height: 1; color: Theme.roles.border }
        Text {
            width: parent.width
            leftPadding: 16
            rightPadding: 16
            topPadding: 10
            bottomPadding: 6
            horizontalAlignment: Text.AlignLeft
            text: dialog.model.sectionLabel
            color: Theme.roles.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }
        Item {
            width: parent.width
            height: dialog.model.treeArea

            Basic.BusyIndicator {
                anchors.centerIn: parent
                visible: dialog.model.load === "loading"
                running: visible
            }

            Column {
                anchors.centerIn: parent
                visible: dialog.model.load === "failed"
                spacing: 8
                CommandBarIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "error_outline"
                    size: 28
                    color: Theme.roles.danger
                }
                Text {
                    width: Math.min(implicitWidth, dialog.width - 32)
                    anchors.horizontalCenter: parent.horizontalCenter
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: dialog.model.loadFailedText
                    color: Theme.roles.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
                AppButton {
                    objectName: "library-destination-retry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: L10n.tr.text("common.retry")
                    iconName: "refresh"
                    onClicked: dialog.model.retry()
                }
            }

            ListView {
                id: tree
                objectName: "library-destination-tree"
                anchors.fill: parent
                visible: dialog.model.load === "loaded"
                clip: true
                bottomMargin: 4
                boundsBehavior: Flickable.StopAtBounds
                model: dialog.model.entries
                Basic.ScrollBar.vertical: Basic.ScrollBar {
                    policy: dialog.model.collectionRows > 8 ? Basic.ScrollBar.AlwaysOn : Basic.ScrollBar.AsNeeded
                }
                delegate: LibraryDestinationRow {
                    required property libraryDestinationEntry modelData
                    required property int index
                    width: ListView.view.width
                    entry: modelData
                    onChosen: dialog.model.choose(index)
                    onToggled: dialog.model.toggle(index)
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.roles.border }
        Text {
            id: crumb
            objectName: "library-destination-breadcrumb"
            width: parent.width
            leftPadding: 16
            rightPadding: 16
            topPadding: 10
            bottomPadding: 10
            // Mirrored, the path runs from the right like the tree above
            // it, whatever script the folder names are in.
            text: LayoutMirroring.enabled ? "\u200F" + dialog.model.breadcrumb.split("  /  ").join("\u200F  /  \u200F")
                                          : dialog.model.breadcrumb
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.roles.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 13
            HoverHandler { id: crumbHover }
            AppToolTip {
                visible: crumbHover.hovered
                text: crumb.text
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.roles.border }
        LibraryDestinationAction {
            objectName: "library-destination-new-folder"
            width: parent.width
            enabled: dialog.model.load === "loaded"
            iconName: "create_new_folder"
            label: dialog.model.newFolderLabel
            onActivated: dialog.model.createFolder()
        }
        LibraryDestinationAction {
            objectName: "library-destination-computer-folder"
            width: parent.width
            visible: dialog.model.allowComputerFolder
            iconName: "folder_open"
            label: dialog.model.computerFolderLabel
            checked: dialog.model.computerFolderSelected
            onActivated: dialog.model.chooseComputerFolder()
        }
    }
}
