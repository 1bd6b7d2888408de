import QtQuick
import QtQuick.Layouts
import Korvel.OptionSheets

// The quality rows below the sheet's first screen, built between frames
// once the sheet has shown its first one. Until they are built, an empty
// space of their height holds their place, so the sheet's height and its
// scroll range are those it keeps. Its own file: Qt 6.4 refuses to load a
// component declared in a file of bound components.
Loader {
    id: deferred
    // All rows, and the index of the first one below the first screen.
    required property list<quickQualityRowValues> rows
    required property int firstIndex
    readonly property int count: Math.max(0, rows.length - firstIndex)
    required property color selectionColor
    required property real titleWidth
    required property real trailingWidth
    // The row at `index` among all rows was pressed.
    signal rowActivated(int index)

    readonly property int rowHeight: 44
    readonly property int rowSpacing: 2

    visible: count > 0
    Layout.fillWidth: true
    Layout.preferredHeight: Math.max(0, count * (rowHeight + rowSpacing) - rowSpacing)
    asynchronous: true
    // The linter of Qt 6.4 takes the ids of this file as unknown inside a Component.
    // qmllint disable unqualified
    sourceComponent: Component {
        ColumnLayout {
            spacing: deferred.rowSpacing
            Repeater {
                // A count, not the rows: a changed selection updates the
                // rows in place and keeps the focused one.
                model: deferred.count
                delegate: QuickQualityRow {
                    required property int index
                    row: deferred.rows[deferred.firstIndex + index]
                    selectionColor: deferred.selectionColor
                    titleWidth: deferred.titleWidth
                    trailingWidth: deferred.trailingWidth
                    onActivated: deferred.rowActivated(deferred.firstIndex + index)
                }
            }
        }
    }
    // qmllint enable unqualified
}
