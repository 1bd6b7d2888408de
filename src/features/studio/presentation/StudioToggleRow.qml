import QtQuick
import Korvel.Theme
import Korvel.Ui

// An on-off option with its title and a line under it.
Row {
    id: row
    property string title
    property string subtitle
    property bool checked
    signal toggled(bool on)
    width: parent ? parent.width : 0
    Column {
        width: row.width - toggle.width
        AppText {
            text: row.title
            weight: Font.DemiBold
            color: Theme.roles.text
        }
        AppText {
            width: parent.width
            wrapMode: Text.Wrap
            text: row.subtitle
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textMuted
        }
    }
    BrandSwitch {
        id: toggle
        anchors.verticalCenter: parent.verticalCenter
        checked: row.checked
        onToggled: (on) => row.toggled(on)
    }
}
