import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Ui

// The detail panel's header: the close button, the title on one line and
// the buttons a body adds after it.
RowLayout {
    id: header
    required property string title
    signal closeRequested()
    // Buttons after the title.
    default property alias trailing: trailingRow.data

    height: 52
    spacing: 8
    AppIconButton {
        objectName: "right_panel_close_button"
        iconName: "close"
        Accessible.name: L10n.tr.text("common.close")
        onClicked: header.closeRequested()
    }
    AppText {
        objectName: "right_panel_title"
        Layout.fillWidth: true
        text: header.title
        textFormat: Text.PlainText
        // At the start of the line in either direction, whatever the title's script.
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
        maximumLineCount: 1
        weight: Font.DemiBold
    }
    Row {
        id: trailingRow
        spacing: 8
    }
}
