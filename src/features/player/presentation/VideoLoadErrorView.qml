import QtQuick
import QtQuick.Layouts
import Korvel.Ui
import Korvel.L10n

// Why the video could not be played, and the way out.
ColumnLayout {
    id: view
    objectName: "video_player_load_error"
    property string message
    signal closeRequested()

    spacing: 16
    AppIcon {
        Layout.alignment: Qt.AlignHCenter
        name: "error_outline"
        size: 48
        color: "white"
    }
    AppText {
        objectName: "video_player_load_error_message"
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: 420
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: "white"
        text: view.message
    }
    AppButton {
        objectName: "video_player_load_error_close"
        Layout.alignment: Qt.AlignHCenter
        text: L10n.tr.text("player.close")
        onClicked: view.closeRequested()
    }
}
