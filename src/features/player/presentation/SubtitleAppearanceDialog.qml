import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Player

// The look of text subtitles: size, colour, background and distance from
// the bottom, with a small preview. Every change applies and is kept at once.
AppDialog {
    id: dialog
    objectName: "subtitle_appearance_dialog"
    required property VideoSubtitleController controller

    title: L10n.tr.text("subtitleAppearance.title")
    minimumWidth: 400
    maximumWidth: 400
    closePolicy: AppDialog.CloseOnEscape | AppDialog.CloseOnPressOutside

    component Label: AppText {
        Layout.topMargin: 8
        textStyle: Theme.type.labelLarge
        color: Theme.roles.textSecondary
    }

    // qmllint disable deferred-property-id unqualified
    contentItem: Flickable {
        implicitHeight: Math.min(form.implicitHeight, 460)
        contentHeight: form.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ColumnLayout {
            id: form
            width: parent.width
            spacing: 8

            // A scaled-down imitation of the subtitles over the picture.
            Rectangle {
                objectName: "subtitle_appearance_preview"
                Layout.fillWidth: true
                implicitHeight: 80
                radius: 8
                color: Qt.rgba(0, 0, 0, 0.87)
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: Math.max(4, Math.min(40, dialog.controller.bottomPadding)) / 2
                    width: sample.width + 8
                    height: sample.implicitHeight
                    color: dialog.controller.backgroundEnabled ? dialog.controller.backgroundColor : "transparent"
                    Text {
                        id: sample
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, form.width - 24)
                        elide: Text.ElideRight
                        text: L10n.tr.text("subtitleAppearance.preview")
                        color: dialog.controller.textColor
                        font.pixelSize: Math.max(12, Math.min(40, dialog.controller.fontSize))
                        font.weight: Font.Normal
                        lineHeight: 1.4
                    }
                }
            }

            Label { text: L10n.tr.text("subtitleAppearance.fontSize") }
            RowLayout {
                Layout.fillWidth: true
                AppText { text: "A"; font.pixelSize: 12 }
                AppSlider {
                    objectName: "subtitle_appearance_font_size"
                    Layout.fillWidth: true
                    from: 16
                    to: 64
                    stepSize: 2
                    snapMode: T.Slider.SnapAlways
                    value: dialog.controller.fontSize
                    thumbLabel: Math.round(value)
                    onMoved: dialog.controller.fontSize = value
                }
                AppText { text: "A"; font.pixelSize: 22 }
                AppText { text: Math.round(dialog.controller.fontSize); Layout.preferredWidth: 24 }
            }

            Label { text: L10n.tr.text("subtitleAppearance.textColor") }
            Row {
                spacing: 10
                Repeater {
                    model: dialog.controller.textColors
                    Rectangle {
                        required property color modelData
                        required property int index
                        readonly property bool chosen: Qt.colorEqual(modelData, dialog.controller.textColor)
                        objectName: "subtitle_appearance_color_" + index
                        width: 32
                        height: 32
                        radius: 16
                        color: modelData
                        border.width: chosen ? 3 : 1
                        border.color: chosen ? "#2196f3" : "#9e9e9e"
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: dialog.controller.textColor = parent.modelData
                        }
                    }
                }
            }

            BrandSwitchListTile {
                objectName: "subtitle_appearance_background"
                Layout.fillWidth: true
                horizontalPadding: 0
                title: L10n.tr.text("subtitleAppearance.background")
                checked: dialog.controller.backgroundEnabled
                onToggled: value => dialog.controller.backgroundEnabled = value
            }

            Label {
                visible: dialog.controller.backgroundEnabled
                text: L10n.tr.text("subtitleAppearance.backgroundOpacity")
            }
            Row {
                visible: dialog.controller.backgroundEnabled
                spacing: 8
                Repeater {
                    model: dialog.controller.opacityPresets
                    AppChip {
                        required property real modelData
                        objectName: "subtitle_appearance_opacity_" + Math.round(modelData * 100)
                        text: Math.round(modelData * 100) + "%"
                        checked: dialog.controller.backgroundOpacity === modelData
                        onClicked: dialog.controller.backgroundOpacity = modelData
                    }
                }
            }

            Label { text: L10n.tr.text("subtitleAppearance.position") }
            RowLayout {
                Layout.fillWidth: true
                AppSlider {
                    objectName: "subtitle_appearance_position"
                    Layout.fillWidth: true
                    from: 0
                    to: 100
                    stepSize: 5
                    snapMode: T.Slider.SnapAlways
                    value: dialog.controller.bottomPadding
                    thumbLabel: Math.round(value)
                    onMoved: dialog.controller.bottomPadding = value
                }
                AppText { text: Math.round(dialog.controller.bottomPadding); Layout.preferredWidth: 24 }
            }
        }
    }

    // qmllint enable deferred-property-id unqualified
    footer: PlayerDialogActions {
        AppButton {
            objectName: "subtitle_appearance_reset"
            variant: "text"
            text: L10n.tr.text("subtitleAppearance.resetDefault")
            onClicked: dialog.controller.resetAppearance()
        }
        AppButton {
            objectName: "subtitle_appearance_ok"
            text: L10n.tr.text("common.ok")
            onClicked: dialog.close()
        }
    }
}
