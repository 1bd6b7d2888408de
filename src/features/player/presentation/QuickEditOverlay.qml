import QtQuick
import QtQuick.Controls.Basic
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Shell
import Korvel.Player

// The quick-edit side panel over the playing video: trim, crop, adjustments
// and volume, exported as one conversion job. Dark whatever the theme; the
// area beside it lets the pointer through to the player.
Item {
    id: overlay
    required property QuickEditState edit
    property bool fullscreen: false
    readonly property bool rtl: LayoutMirroring.enabled
    readonly property bool compact: edit.compact(width)
    readonly property bool captionControls: edit.showsCaptionControls(fullscreen, width, rtl)
    signal closeRequested

    Component.onCompleted: edit.begin()
    Component.onDestruction: edit.end()

    Connections {
        target: overlay.edit
        function onCloseRequested() { overlay.closeRequested() }
    }

    Rectangle {
        id: panel
        objectName: "quick_edit_panel"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: overlay.edit.panelWidth(overlay.width)
        color: Qt.rgba(0.03, 0.03, 0.04, 0.92)
        // Takes the pointer, so nothing under the panel sees it.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = false
        }
        transform: Translate {
            id: slide
            x: 0
        }
        NumberAnimation {
            running: true
            target: slide
            property: "x"
            from: panel.width
            to: 0
            duration: 300
            easing.type: Easing.OutCubic
        }
        Rectangle {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            width: 1
            color: Qt.alpha(Theme.palette.brand, 0.4)
            LayoutMirroring.enabled: false
        }

        WindowCaptionFrame {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 44
            showControls: overlay.captionControls
            addDragStrip: false
            // Behind the header's content, so full screen, which turns it
            // off, leaves the close button working.
            WindowDragArea {
                anchors.fill: parent
                enabled: !overlay.fullscreen
            }
            Rectangle {
                id: accentBar
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                width: 3
                height: 16
                color: Theme.palette.brand
            }
            AppText {
                anchors.left: accentBar.right
                anchors.leftMargin: 8
                anchors.right: closeButton.left
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: L10n.tr.text("player.editMode")
                color: Theme.palette.darkLightText
                textStyle: Theme.type.titleSmall
            }
            PlayerControlButton {
                id: closeButton
                objectName: "quick_edit_close_button"
                anchors.right: parent.right
                anchors.rightMargin: overlay.captionControls ? 150 : 12
                anchors.verticalCenter: parent.verticalCenter
                iconName: "close"
                Accessible.name: L10n.tr.text("common.close")
                onClicked: overlay.closeRequested()
                AppToolTip {
                    visible: closeButton.hovered
                    text: L10n.tr.text("common.close")
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Qt.rgba(1, 1, 1, 0.08)
            }
        }

        ScrollView {
            id: content
            anchors.top: header.bottom
            anchors.bottom: toolbar.top
            anchors.left: parent.left
            anchors.right: parent.right
            contentWidth: availableWidth
            clip: true
            Column {
                x: 16
                y: 16
                width: content.availableWidth - 32
                spacing: 8
                AppText {
                    objectName: "quick_edit_section_title"
                    text: L10n.tr.text(tools.model.get(overlay.edit.tool).labelKey)
                    color: Theme.palette.darkLightText
                    textStyle: Theme.type.titleMedium
                    font.bold: true
                }
                Loader {
                    width: parent.width
                    sourceComponent: [trimPanel, cropPanel, adjustPanel, volumePanel][overlay.edit.tool]
                }
                Item {
                    width: 1
                    height: 8
                }
            }
        }

        Column {
            id: toolbar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            padding: 12
            spacing: 10
            Rectangle {
                width: toolbar.width - 24
                height: 1
                color: Qt.rgba(1, 1, 1, 0.08)
            }
            Flow {
                width: toolbar.width - 24
                spacing: Math.max(4, (width - 4 * 88) / 3)
                Repeater {
                    id: tools
                    model: ListModel {
                        ListElement { labelKey: "player.trim.title"; glyph: "content_cut"; toolName: "trim" }
                        ListElement { labelKey: "player.crop"; glyph: "crop"; toolName: "crop" }
                        ListElement { labelKey: "player.adjustments"; glyph: "tune"; toolName: "adjust" }
                        ListElement { labelKey: "player.volume"; glyph: "volume_up"; toolName: "volume" }
                    }
                    Rectangle {
                        id: toolButton
                        required property string labelKey
                        required property string glyph
                        required property string toolName
                        required property int index
                        readonly property bool selected: overlay.edit.tool === toolButton.index // qmllint disable unqualified
                        objectName: "quick_edit_tool_" + toolName
                        width: 88
                        height: 48
                        radius: 6
                        color: selected ? Qt.alpha(Theme.palette.brand, 0.15) : "transparent"
                        border.width: selected ? 1 : 0
                        border.color: Qt.alpha(Theme.palette.brand, 0.4)
                        readonly property color ink: selected ? Theme.palette.brand
                                                     : toolArea.containsMouse ? Theme.palette.darkLightText
                                                                              : Theme.palette.darkMetaText
                        Accessible.role: Accessible.Button
                        Accessible.name: L10n.tr.text(labelKey)
                        Column {
                            anchors.centerIn: parent
                            spacing: 2
                            AppIcon {
                                anchors.horizontalCenter: parent.horizontalCenter
                                name: toolButton.glyph
                                color: toolButton.ink
                            }
                            AppText {
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: Math.min(implicitWidth, toolButton.width - 4)
                                wrapMode: Text.NoWrap
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                text: L10n.tr.text(toolButton.labelKey)
                                color: toolButton.ink
                                textStyle: Theme.type.labelMedium
                            }
                        }
                        MouseArea {
                            id: toolArea
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: overlay.edit.selectTool(toolButton.index) // qmllint disable unqualified
                        }
                    }
                }
            }
            AppButton {
                objectName: "quick_edit_export_button"
                width: toolbar.width - 24
                height: 34
                iconName: "bolt"
                text: L10n.tr.text("converter.convert")
                enabled: overlay.edit.canExport
                onClicked: overlay.edit.exportEdit()
            }
        }
    }

    Component {
        id: trimPanel
        TrimPanel { panel: overlay.edit.trim } // qmllint disable unqualified
    }
    Component {
        id: cropPanel
        CropPanel { panel: overlay.edit.crop } // qmllint disable unqualified
    }
    Component {
        id: adjustPanel
        AdjustmentsPanel { panel: overlay.edit.adjustments } // qmllint disable unqualified
    }
    Component {
        id: volumePanel
        VolumePanel { panel: overlay.edit.volume } // qmllint disable unqualified
    }
}
