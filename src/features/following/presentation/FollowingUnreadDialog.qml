import QtQuick
import Korvel.Following
import Korvel.L10n
import Korvel.Ui

// The question before every unread upload of the feed is downloaded; it
// does not open when there is nothing left to download.
AppConfirmDialog {
    id: dialog
    required property FollowingWorkspaceState state
    property int candidates: 0

    objectName: "following-download-unread-dialog"
    title: L10n.tr.text("followingWorkspace.downloadUnreadTitle")
    message: L10n.tr.plural("followingWorkspace.downloadUnreadBody", candidates, {count: candidates})
    confirmLabel: L10n.tr.text("common.download")
    onAnswered: yes => { if (yes) dialog.state.downloadAllUnread() }

    function ask() {
        candidates = state.downloadUnreadCount
        if (candidates > 0)
            open()
    }
}
