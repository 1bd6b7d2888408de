import QtQuick
import QtQuick.Controls
import Korvel.CapturePopup
import Korvel.Ui

// What the popup offers for the selected link: for a video the output card,
// "Download now" (or the choice when the user chooses first) and more
// options; for any other link opening it in the application. While a
// request runs the buttons wait under a working hint.
Rectangle {
    id: bar
    required property FloatingCapturePopup popup
    readonly property popupPalette colors: popup.palette
    readonly property popupOutputCard card: popup.outputCard
    readonly property bool locked: popup.actionLocked
    readonly property bool video: popup.selected.video
    readonly property bool showCard: card.present && !locked

    implicitHeight: stack.implicitHeight + 8 + 12
    color: colors.surface

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: bar.colors.border
    }

    Column {
        id: stack
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        spacing: 8

        Rectangle {
            id: workingHint
            objectName: "capture_popup_working"
            visible: bar.locked
            width: parent.width
            height: 36
            radius: 8
            color: bar.colors.utilitySoft
            border.color: bar.colors.utilityBorder
            Row {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 8
                AppBusyIndicator {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 12
                    strokeWidth: 2
                    color: bar.colors.utilityAction
                    shown: workingHint.visible
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 20
                    text: bar.popup.texts.actionWorking
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: bar.colors.textPrimary
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
        }

        Row {
            visible: bar.video && bar.showCard
            width: parent.width
            height: 46
            spacing: 8

            Rectangle {
                id: outputCard
                objectName: "popup-output-card"
                width: parent.width - (bar.card.ask ? 0 : 48)
                height: 46
                radius: 8
                color: bar.colors.raised
                border.color: bar.colors.border
                readonly property string spoken: bar.card.detail.length > 0
                                                 ? bar.card.title + "\n" + bar.card.detail : bar.card.title
                Accessible.role: Accessible.StaticText
                Accessible.name: spoken
                HoverHandler { id: cardHover }
                ToolTip.visible: cardHover.hovered
                ToolTip.delay: 500
                ToolTip.text: spoken

                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    spacing: 9
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: bar.card.icon
                        size: 18
                        color: bar.colors.utilityAction
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 27
                        Text {
                            width: parent.width
                            text: bar.card.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: bar.colors.textPrimary
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            lineHeight: 1.25
                            Accessible.ignored: true
                        }
                        Text {
                            width: parent.width
                            visible: text.length > 0
                            text: bar.card.detail
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: bar.colors.textSecondary
                            font.pixelSize: 14
                            lineHeight: 1.25
                            Accessible.ignored: true
                        }
                    }
                }
            }
            PopupOutlinedButton {
                visible: !bar.card.ask
                colors: bar.colors
                width: 40
                height: 46
                glyph: "tune"
                iconSize: 18
                tip: bar.popup.texts.actionMoreOptions
                onClicked: bar.popup.moreOptions()
            }
        }

        Row {
            width: parent.width
            spacing: 8
            readonly property bool sideOptions: bar.video && !bar.showCard && !bar.card.ask

            PopupFilledButton {
                id: primary
                objectName: "capture_popup_primary"
                colors: bar.colors
                enabled: !bar.locked
                width: parent.width - 48 - (parent.sideOptions ? 48 : 0)
                glyph: !bar.video ? "open_in_new" : bar.card.ask ? "tune" : "bolt"
                label: !bar.video ? bar.popup.texts.actionOpenInApp
                                  : bar.card.ask ? bar.popup.chooseLabel : bar.popup.texts.actionDownloadNow
                fill: bar.video ? bar.colors.downloadAction : bar.colors.utilityAction
                ink: bar.video ? "white" : bar.colors.onUtilityAction
                onClicked: {
                    if (!bar.video)
                        bar.popup.openInApp()
                    else if (bar.card.ask)
                        bar.popup.moreOptions()
                    else
                        bar.popup.download()
                }
            }
            PopupOutlinedButton {
                objectName: "capture_popup_more_options"
                visible: parent.sideOptions
                colors: bar.colors
                enabled: !bar.locked
                width: 40
                height: 40
                glyph: "tune"
                iconSize: 18
                tip: bar.popup.texts.actionMoreOptions
                onClicked: bar.popup.moreOptions()
            }
            PopupSnoozeButton {
                popup: bar.popup
                enabled: !bar.locked
            }
        }
    }
}
