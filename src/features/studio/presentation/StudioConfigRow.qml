import QtQuick
import Korvel.Theme
import Korvel.Ui

// A labelled option of a panel, with an optional caption under it.
Column {
    id: row
    property string label
    property string caption
    default property alias control: holder.data
    width: parent ? parent.width : 0
    spacing: 8
    AppText {
        text: row.label
        textStyle: Theme.type.labelMedium
        weight: Font.DemiBold
        color: Theme.roles.textSecondary
    }
    Item {
        id: holder
        width: row.width
        implicitHeight: childrenRect.height
        height: implicitHeight
    }
    AppText {
        visible: row.caption.length > 0
        width: row.width
        text: row.caption
        wrapMode: Text.Wrap
        textStyle: Theme.type.bodySmall
        color: Theme.roles.textMuted
    }
}
