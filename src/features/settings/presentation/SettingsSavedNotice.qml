import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// The floating notice of an accepted or refused save; clicks pass through.
Rectangle {
    id: notice
    objectName: "settings_saved_notice"
    required property SettingsSavedIndicator indicator
    readonly property color tone: indicator.failed ? Theme.roles.danger : Theme.roles.success

    implicitWidth: content.implicitWidth + 24
    implicitHeight: content.implicitHeight + 16
    radius: Theme.radius.card
    color: Theme.dark ? Theme.palette.darkElevated : Theme.roles.surface2
    border.width: 1
    border.color: Theme.withAlpha(tone, 0.45)
    opacity: indicator.shown ? 1 : 0
    transform: Translate {
        y: notice.indicator.shown ? 0 : -0.35 * notice.height
        Behavior on y {
            NumberAnimation { duration: notice.indicator.shown ? 160 : 320; easing.type: Easing.OutCubic }
        }
    }
    Behavior on opacity {
        NumberAnimation { duration: notice.indicator.shown ? 120 : 320; easing.type: Easing.OutCubic }
    }

    Row {
        id: content
        x: 12
        y: 8
        spacing: 4
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: notice.indicator.failed ? "error" : "check_circle"
            size: 15
            color: notice.tone
        }
        Text {
            objectName: "settings_saved_notice_text"
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.tr.text(notice.indicator.failed ? "home.preferenceSaveFailed" : "settings.savedToast")
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Theme.roles.text
        }
    }
}
