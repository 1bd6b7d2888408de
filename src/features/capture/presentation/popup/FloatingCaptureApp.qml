import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Korvel.CapturePopup
import Korvel.Ui

// The capture popup: a small dark panel offering the copied links one at a
// time. Everything it shows comes from the popup's model; every control
// calls one of its actions.
Window {
    id: root
    required property FloatingCapturePopup popup
    readonly property popupPalette colors: popup.palette
    readonly property popupTexts texts: popup.texts

    width: 300
    height: 420
    color: "transparent"
    title: popup.windowTitle
    onActiveChanged: root.popup.focusChanged(root.active)

    Rectangle {
        id: frame
        objectName: "capture_popup_frame"
        anchors.fill: parent
        radius: 16
        color: root.colors.background
        border.color: root.colors.border
        border.width: 1
        clip: true
        LayoutMirroring.enabled: root.popup.rightToLeft
        LayoutMirroring.childrenInherit: true

        HoverHandler {
            onHoveredChanged: root.popup.hoverChanged(hovered)
        }

        PopupHeader {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 1
            popup: root.popup
        }

        Rectangle {
            id: countdown
            objectName: "capture_popup_countdown"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: header.bottom
            anchors.leftMargin: 1
            anchors.rightMargin: 1
            height: visible ? 3 : 0
            visible: root.popup.countdownProgress >= 0
            color: root.colors.raised
            Rectangle {
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: parent.width * Math.max(0, root.popup.countdownProgress)
                color: root.colors.utilityAction
            }
        }

        PopupPreviewBody {
            id: body
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: countdown.bottom
            anchors.bottom: noticeLine.top
            popup: root.popup
        }

        Text {
            id: noticeLine
            objectName: "popup-handoff-error"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: bottom.top
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            visible: text.length > 0
            height: visible ? implicitHeight + 8 : 0
            text: root.popup.notice
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: root.colors.danger
            font.pixelSize: 14
            horizontalAlignment: root.popup.localeCode === "ar" ? Text.AlignRight : Text.AlignLeft
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        Item {
            id: bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 1
            height: banner.visible ? banner.implicitHeight : actions.implicitHeight

            PopupResultBanner {
                id: banner
                anchors.fill: parent
                visible: root.popup.result.kind.length > 0
                popup: root.popup
            }
            PopupActionBar {
                id: actions
                anchors.fill: parent
                visible: !banner.visible
                popup: root.popup
            }
        }
    }
}
