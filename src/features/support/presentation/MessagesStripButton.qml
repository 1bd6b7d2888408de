import QtQuick
import Korvel.L10n
import Korvel.Support
import Korvel.Ui

// The top strip's way into the messages panel.
AppIconButton {
    id: button
    objectName: "messages-strip-button"
    required property MessagesPanelModel model
    iconName: "inbox"
    selected: model.open
    Accessible.name: L10n.tr.text("messages.title")
    onClicked: model.toggle()
}
