import QtQuick
import QtQuick.Controls
import Korvel.CapturePopup
import Korvel.Ui

// The popup's header: the brand's mark and name, the menu (open the
// application, its settings) and the close button.
Rectangle {
    id: header
    required property FloatingCapturePopup popup
    readonly property popupPalette colors: popup.palette

    height: 40
    color: colors.background
    radius: 15

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: header.colors.border
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: header.colors.headerDot
        }
        Text {
            text: header.popup.appName
            textFormat: Text.PlainText
            color: header.colors.textPrimary
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        PopupIconButton {
            id: moreButton
            objectName: "capture_popup_menu_button"
            colors: header.colors
            glyph: "more_vert"
            tint: header.colors.textSecondary
            tip: header.popup.texts.tooltipMore
            onClicked: {
                header.popup.menuActivity(true)
                menu.open()
            }

            Menu {
                id: menu
                y: moreButton.height
                width: 176
                property bool chose: false
                onAboutToShow: chose = false
                onClosed: {
                    if (!chose)
                        header.popup.menuActivity(false)
                }
                background: Rectangle {
                    implicitWidth: 176
                    color: header.colors.raised
                    radius: 10
                    border.color: header.colors.border
                }
                PopupMenuEntry {
                    objectName: "capture_popup_menu_open_app"
                    colors: header.colors
                    glyph: "open_in_new"
                    label: header.popup.texts.menuOpenApp
                    onTriggered: {
                        menu.chose = true
                        header.popup.menuActivity(false)
                        header.popup.openMainApp()
                    }
                }
                PopupMenuEntry {
                    objectName: "capture_popup_menu_settings"
                    colors: header.colors
                    glyph: "settings"
                    label: header.popup.texts.menuSettings
                    onTriggered: {
                        menu.chose = true
                        header.popup.menuActivity(false)
                        header.popup.openSettings()
                    }
                }
            }
        }

        PopupIconButton {
            objectName: "capture_popup_close"
            colors: header.colors
            glyph: "close"
            tint: header.colors.textMuted
            tip: header.popup.texts.tooltipDismiss
            onClicked: header.popup.dismiss()
        }
    }
}
