import QtQuick
import Korvel.L10n
import Korvel.Ui

// The button over a list whose newer results are held back. Pressing it
// applies them without moving what the user looks at: the row nearest the
// top of the viewport is remembered, and once the host says the results are
// on screen the list scrolls by however far that row moved.
AppButton {
    id: refresh
    objectName: "download_history_results_updated"
    // The list or grid; each of its rows carries an `anchorIdentity` text.
    required property Flickable flickable
    // Asks the host to apply the held results; it calls `restore` once they show.
    signal applyRequested()

    // The row that led the viewport when the results were asked for, and its
    // window y; no identity while no refresh waits.
    property string anchorIdentity
    property real anchorY

    variant: "outlined"
    iconName: "refresh"
    iconSize: 16
    text: L10n.tr.text("downloads.refresh")
    onClicked: {
        refresh.capture()
        refresh.applyRequested()
    }

    function windowY(item) {
        return item.mapToItem(null, 0, 0).y
    }

    // Pooled and unbuilt rows are hidden; only what is on screen can anchor.
    function mountedRows() {
        const content = refresh.flickable.contentItem
        const rows = []
        for (let i = 0; i < content.children.length; ++i) {
            const row = content.children[i]
            if (row.visible && row.height > 0 && typeof row.anchorIdentity === "string" && row.anchorIdentity.length > 0)
                rows.push(row)
        }
        return rows
    }

    // Holds the first row at or below the viewport's top (1 px of slack);
    // rows above the top rank after every row below it.
    function capture() {
        const top = refresh.flickable.height > 0 ? refresh.windowY(refresh.flickable) : 0
        let bestScore = Infinity
        refresh.anchorIdentity = ""
        for (const row of refresh.mountedRows()) {
            const y = refresh.windowY(row)
            const score = y >= top - 1 ? y - top : top - y + 100000
            if (score < bestScore) {
                refresh.anchorIdentity = row.anchorIdentity
                refresh.anchorY = y
                bestScore = score
            }
        }
    }

    function restore() {
        const heldIdentity = refresh.anchorIdentity
        refresh.anchorIdentity = ""
        if (heldIdentity.length === 0)
            return
        const view = refresh.flickable
        if (typeof view.forceLayout === "function")
            view.forceLayout()
        const row = refresh.mountedRows().find(r => r.anchorIdentity === heldIdentity)
        if (row === undefined)
            return
        const delta = refresh.windowY(row) - refresh.anchorY
        if (Math.abs(delta) < 0.5)
            return
        const lowest = view.originY
        const highest = view.originY + Math.max(0, view.contentHeight - view.height)
        view.contentY = Math.min(highest, Math.max(lowest, view.contentY + delta))
    }
}
