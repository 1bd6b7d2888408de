import QtQuick
import Korvel.CommandBar
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The automatic-download switch and, while it is on, the inline options
// that edit the active configuration in place.
Item {
    id: root
    required property AutomationRowModel model
    property string urlText
    property real textScale: 1
    readonly property bool largeText: textScale >= 1.5
    readonly property bool auto: model.autoDownload
    readonly property bool guided: !auto && model.guidance !== ""
    readonly property real belowSwitch: largeText ? (auto ? 12 + options.height : guided ? 12 + guidance.height : 0) : 0
    readonly property real besideSwitch: largeText ? 0 : auto ? options.height : guided ? guidance.height : 0

    objectName: "home-automation-section"
    implicitHeight: switchGroup.y + Math.max(switchGroup.height, besideSwitch) + belowSwitch
    Binding {
        target: root.model
        property: "textScale"
        value: root.textScale
    }

    Rectangle {
        id: topRule
        visible: root.model.topRule
        width: parent.width
        height: visible ? 1 : 0
        color: Theme.tone.border
    }

    Item {
        id: switchGroup
        objectName: "home-auto-download-control"
        y: topRule.height + 12
        width: switchRow.implicitWidth
        height: switchRow.implicitHeight
        Accessible.role: Accessible.CheckBox
        Accessible.name: root.model.switchLabel
        Accessible.checked: root.auto
        Row {
            id: switchRow
            spacing: 12
            BrandSwitch {
                id: autoSwitch
                objectName: "home-auto-download-switch"
                anchors.verticalCenter: parent.verticalCenter
                checked: root.auto
                activeColor: Theme.roles.accent
                onToggled: value => root.model.setAutoDownload(value)
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: root.largeText ? root.width - autoSwitch.width - 12 : Math.min(implicitWidth, 192)
                text: root.model.switchLabel
                elide: Text.ElideRight
                color: Theme.roles.text
                font.family: Theme.fontFamily
                font.pixelSize: 14 * root.textScale
                font.weight: Font.DemiBold
            }
        }
        MouseArea {
            id: switchMouse
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.NoButton
        }
        AppToolTip {
            visible: switchMouse.containsMouse
            text: root.model.switchTooltip
        }
    }

    Rectangle {
        id: separator
        visible: root.auto && !root.largeText && root.model.separatorRule
        x: switchGroup.width + root.model.separatorLeadingGap
        y: switchGroup.y + (switchGroup.height - height) / 2
        width: 1
        height: 40
        color: Theme.tone.border
    }

    Text {
        id: guidance
        objectName: "home-auto-download-disabled-guidance"
        visible: root.guided
        x: root.largeText ? 0 : switchGroup.width + 20
        y: root.largeText ? switchGroup.y + switchGroup.height + 12
                          : switchGroup.y + Math.max(0, (switchGroup.height - height) / 2)
        width: root.width - x
        text: root.model.guidance
        wrapMode: Text.Wrap
        maximumLineCount: root.largeText ? 6 : 4
        elide: Text.ElideRight
        color: Theme.roles.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: 13 * root.textScale
    }

    Flow {
        id: options
        objectName: "home-inline-options-row"
        visible: root.auto
        readonly property bool flowing: root.model.mode !== "wide"
        readonly property real room: root.width - x
        readonly property automationRowCaptions captions: root.model.captions
        x: root.largeText ? 0 : switchGroup.width + root.model.separatorLeadingGap + (root.model.separatorRule ? 1 : 0)
                                + root.model.separatorTrailingGap
        y: root.largeText ? switchGroup.y + switchGroup.height + 12 : switchGroup.y
        // A wide row's widths add up to the room; the slack keeps rounding
        // from wrapping its last control.
        width: room + (flowing ? 0 : 1)
        spacing: root.model.spacing
        Binding {
            target: root.model
            property: "availableWidth"
            value: options.room
        }

        InlineDropdown {
            objectName: "home-basic-media-control"
            width: root.model.widths.media
            choice: root.model.media
            caption: options.captions.media
            captionKey: "home-basic-media-supporting-label"
            tooltip: root.model.media.label
            textScale: root.textScale
            onChosen: value => root.model.chooseMedia(value)
        }
        InlineDropdown {
            objectName: "home-basic-format"
            width: root.model.widths.format
            choice: root.model.format
            caption: options.captions.format
            captionKey: "home-basic-format-supporting-label"
            tooltip: L10n.tr.text("home.preset.format")
            textScale: root.textScale
            onChosen: value => root.model.chooseFormat(value)
        }
        InlineDropdown {
            objectName: "home-basic-quality"
            width: root.model.widths.quality
            choice: root.model.quality
            caption: options.captions.quality
            captionKey: "home-basic-quality-supporting-label"
            tooltip: L10n.tr.text("home.preset.quality")
            textScale: root.textScale
            onChosen: value => root.model.chooseQuality(value)
        }
        Rectangle {
            id: location
            objectName: "home-basic-location"
            width: root.model.widths.location
            height: 40
            radius: Theme.radius.input
            activeFocusOnTab: true
            readonly property bool missing: root.model.locationMissing
            readonly property string caption: options.captions.location
            readonly property color tone: missing ? Theme.tone.warning : Theme.roles.text
            readonly property bool focusHighlighted: activeFocus && FocusVisible.value
            // The control's rectangle in the window, for a popover opened under it.
            function press() {
                root.model.pressLocation(location, width > 0 && height > 0 ? location.mapToItem(null, 0, 0, width, height) : Qt.rect(0, 0, 0, 0));
            }
            color: locationMouse.containsMouse ? Theme.withAlpha(Theme.roles.accent, 0.06) : Theme.tone.surfaceLowest
            border.width: focusHighlighted ? 2 : 1
            border.color: focusHighlighted ? Theme.roles.focus : missing ? Theme.tone.warning : Theme.tone.border
            Accessible.role: Accessible.Button
            Accessible.name: L10n.tr.text(missing ? "home.advancedDefaults.saveLocationMissing" : "home.preset.saveLocation")
            Accessible.description: root.model.locationLabel
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                    location.press();
                    event.accepted = true;
                }
            }
            Row {
                x: 10
                width: parent.width - 20
                anchors.verticalCenter: parent.verticalCenter
                spacing: location.caption === "" ? 4 : 8
                CommandBarIcon {
                    id: folderMark
                    anchors.verticalCenter: parent.verticalCenter
                    visible: location.caption === ""
                    name: location.missing ? "warning" : "folder"
                    size: 16
                    color: location.missing ? Theme.tone.warning : Theme.roles.textSecondary
                }
                Text {
                    id: locationCaption
                    anchors.verticalCenter: parent.verticalCenter
                    objectName: "home-basic-location-supporting-label"
                    visible: location.caption !== ""
                    text: location.caption
                    color: Theme.roles.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: 14 * root.textScale
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (folderMark.visible ? folderMark.width : locationCaption.width) - parent.spacing
                           - (expandMark.visible ? expandMark.width + parent.spacing : 0)
                    text: root.model.locationLabel
                    elide: Text.ElideRight
                    color: location.tone
                    font.family: Theme.fontFamily
                    font.pixelSize: 14 * root.textScale
                    font.weight: location.caption === "" ? Font.DemiBold : Font.Medium
                }
                CommandBarIcon {
                    id: expandMark
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.model.libraryLocation
                    name: "expand_more"
                    size: 16
                    color: Theme.roles.textSecondary
                }
            }
            MouseArea {
                id: locationMouse
                objectName: "home-basic-location-cursor"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: location.press()
            }
            AppToolTip {
                visible: locationMouse.containsMouse
                text: L10n.tr.text(location.missing ? "home.advancedDefaults.saveLocationMissing" : "home.preset.saveLocation")
            }
        }
        AppIconButton {
            id: advanced
            objectName: "home-basic-advanced"
            width: 40
            height: 40
            contentItem: CommandBarIcon {
                name: root.model.advancedIcon
                size: root.model.advancedIconSize
            }
            Accessible.name: L10n.tr.text("home.advancedDefaults.advancedShort")
            onClicked: root.model.pressAdvanced(advanced, root.urlText)
            FocusRingFrame {
                shown: advanced.activeFocus && FocusVisible.value
                outset: 0
                ringRadius: Theme.radius.button
            }
            AppToolTip {
                visible: advanced.hovered
                text: L10n.tr.text("home.advancedDefaults.advancedShort")
            }
        }
    }
}
