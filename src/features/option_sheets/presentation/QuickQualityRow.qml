pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Korvel.OptionSheets
import Korvel.Theme
import Korvel.Ui

// One quality row of the quick download sheet's basic tab: a radio mark,
// the quality's title in the shared title column, its tag, and its size in
// the shared trailing column. One line high; a press selects it.
SheetTapTarget {
    id: option
    // The row as the sheet's model gives it.
    required property quickQualityRowValues row
    required property color selectionColor
    // The widths of the shared columns, the widest row's.
    required property real titleWidth
    required property real trailingWidth

    objectName: row.key
    Layout.fillWidth: true
    Layout.preferredHeight: 44
    enabled: row.enabled
    exclusive: true
    selected: row.selected
    label: row.title
    value: row.tag.length > 0 && row.trailing.length > 0 ? row.tag + ", " + row.trailing : row.tag + row.trailing

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 12
        Rectangle {
            width: 18; height: 18; radius: 9
            color: "transparent"
            border.width: 2
            border.color: option.selected ? option.selectionColor : Theme.roles.outline
            Rectangle {
                anchors.centerIn: parent
                width: 8; height: 8; radius: 4
                visible: option.selected
                color: option.selectionColor
            }
        }
        // One line each, cut with an ellipsis: the row is one line high.
        AppText {
            objectName: "quick-download-quality-title"
            // The title keeps at least 48 when space is short; a
            // long tag beside it never narrows the shared column.
            // Its own width counts too: shaped, a title can come
            // out a fraction wider than its measure.
            Layout.preferredWidth: Math.max(48, Math.min(Math.max(option.titleWidth, implicitWidth),
                                                         option.width - 120))
            Layout.minimumWidth: Layout.preferredWidth
            text: option.row.title
            textFormat: Text.PlainText
            textStyle: Theme.type.bodyLarge
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            color: option.selected ? option.selectionColor : Theme.roles.text
        }
        AppText {
            objectName: "quick-download-quality-tag"
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            text: option.row.tag
            textFormat: Text.PlainText
            color: Theme.roles.textMuted
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
        }
        AppText {
            Layout.preferredWidth: Math.min(Math.max(option.trailingWidth, implicitWidth), option.width * 0.32)
            horizontalAlignment: Text.AlignRight
            text: option.row.trailing
            textFormat: Text.PlainText
            textStyle: Theme.type.bodyLarge
            wrapMode: Text.NoWrap
            elide: Text.ElideLeft
        }
    }
}
