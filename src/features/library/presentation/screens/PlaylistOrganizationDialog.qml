import QtQuick
import QtQuick.Templates as T
import Korvel.Library
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// Before a playlist downloads: the collection and the user playlist its
// downloads go into, and whether to stop asking. Continue ends it with the
// choice; cancel, Escape or a click beside it start nothing.
// qmllint disable deferred-property-id
AppDialog {
    id: dialog
    required property PlaylistOrganizationDialogModel model

    objectName: "playlist-organization-dialog"
    title: L10n.tr.text("playlistExecution.organizeDownloads")
    minimumWidth: Math.min(420, (parent ? parent.width : 420) - 48)
    maximumWidth: 568
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    contentItem: Flickable {
        id: scroller
        implicitWidth: 520
        implicitHeight: content.implicitHeight
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: AppScrollBar {}

        Column {
            id: content
            width: scroller.width
            spacing: 0

            Rectangle {
                objectName: "organization-duplicate-summary"
                visible: dialog.model.alreadyDownloaded > 0
                width: parent.width
                height: summary.implicitHeight + 32
                radius: 6
                color: Theme.roles.surface3
                AppText {
                    id: summary
                    x: 16
                    y: 16
                    width: parent.width - 32
                    wrapMode: Text.Wrap
                    text: L10n.tr.plural("organizeDownloads.alreadyDownloaded", dialog.model.alreadyDownloaded,
                                         {count: dialog.model.alreadyDownloaded})
                }
            }
            Item {
                visible: dialog.model.alreadyDownloaded > 0
                width: 1
                height: 24
            }

            OrganizationDestination {
                width: parent.width
                sectionId: "collection"
                label: L10n.tr.text("organizeDownloads.collection")
                entries: dialog.model.collectionEntries
                choice: dialog.model.collectionChoice
                hint: L10n.tr.text("organizeDownloads.collectionName")
                named: dialog.model.collectionChoice === "new"
                name: dialog.model.collectionName
                onChosen: value => dialog.model.collectionChoice = value
                onRenamed: text => dialog.model.collectionName = text
            }
            Item {
                width: 1
                height: 24
            }
            OrganizationDestination {
                width: parent.width
                sectionId: "playlist"
                label: L10n.tr.text("playlist.coverLabel")
                entries: dialog.model.playlistEntries
                choice: dialog.model.playlistChoice
                hint: L10n.tr.text("libraryExplorer.playlistName")
                named: dialog.model.playlistChoice === "new"
                name: dialog.model.playlistName
                onChosen: value => dialog.model.playlistChoice = value
                onRenamed: text => dialog.model.playlistName = text
            }

            Item {
                visible: dialog.model.errorText.length > 0
                width: 1
                height: 16
            }
            AppText {
                objectName: "organization-error"
                visible: dialog.model.errorText.length > 0
                width: parent.width
                wrapMode: Text.Wrap
                text: dialog.model.errorText
                color: Theme.roles.danger
            }
            Item {
                width: 1
                height: 16
            }
            AppCheckBox {
                objectName: "organization-disable-suggestions"
                leftPadding: 0
                rightPadding: 0
                width: parent.width
                text: L10n.tr.text("organizeDownloads.disableSuggestions")
                checked: dialog.model.disableSuggestions
                onToggled: dialog.model.disableSuggestions = checked
            }
        }
    }

    footer: Flow {
        layoutDirection: Qt.RightToLeft
        spacing: 8
        padding: 24
        topPadding: 8
        AppButton {
            objectName: "organization-continue"
            enabled: !dialog.model.busy
            text: L10n.tr.text("firstRunSetup.continue")
            onClicked: dialog.model.proceed()
        }
        AppButton {
            objectName: "organization-cancel"
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.model.dismiss()
        }
    }
}
