import QtQuick
import QtQuick.Layouts
import Korvel.Following
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// Downloads the uploads of the feed published within a chosen window.
// qmllint disable unqualified
AppDialog {
    id: dialog
    required property FollowingWorkspaceState state
    readonly property var windows: [86400, 259200, 604800]
    property int window: 86400
    // Counted again whenever the feed changes while the dialog is open.
    readonly property int candidates: opened ? dialog.countFor(window, state.visibleCount) : 0

    objectName: "following-download-recent-dialog"
    minimumWidth: 420
    maximumWidth: 420
    title: L10n.tr.text("followingWorkspace.downloadRecentTitle")
    onAboutToShow: window = 86400

    function countFor(seconds, rows) {
        return rows >= 0 ? state.recentCandidateCount(seconds) : 0
    }

    contentItem: ColumnLayout {
        spacing: 12
        AppText {
            text: L10n.tr.text("followingWorkspace.published")
            color: Theme.roles.textSecondary
        }
        FollowingComboBox {
            objectName: "following-recent-window"
            Layout.fillWidth: true
            model: [L10n.tr.text("followingWorkspace.last24Hours"), L10n.tr.text("followingWorkspace.last3Days"),
                    L10n.tr.text("followingWorkspace.last7Days")]
            currentIndex: dialog.windows.indexOf(dialog.window)
            onActivated: index => dialog.window = dialog.windows[index]
        }
        AppText {
            objectName: "following-recent-count"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: dialog.candidates > 0
                  ? L10n.tr.plural("followingWorkspace.recentUploadsBody", dialog.candidates, {count: dialog.candidates})
                  : L10n.tr.text("followingWorkspace.noRecentUploads")
            color: Theme.roles.textSecondary
        }
    }
    footer: Item {
        implicitHeight: buttons.implicitHeight + 24
        RowLayout {
            id: buttons
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                variant: "text"
                text: L10n.tr.text("common.cancel")
                onClicked: dialog.close()
            }
            AppButton {
                objectName: "following-recent-download"
                iconName: "download"
                enabled: dialog.candidates > 0
                text: L10n.tr.text("common.download")
                onClicked: {
                    dialog.close()
                    dialog.state.downloadRecent(dialog.window)
                }
            }
        }
    }
}
