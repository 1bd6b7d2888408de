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

    objectName: "home-automation-section"
    implicitHeight: topRule.height + 12 + (largeText && auto ? switchGroup.height + 12 + options.height
                                                              : Math.max(switchGroup.height, auto ? options.height : 0))
    Binding {
        target: root.model
        property: "textScale"
        value: root.textScale
    }

    Rectangle {
        id: topRule
        width: parent.width
        height: 1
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
        x: switchGroup.width + 12
        y: switchGroup.y + (switchGroup.height - height) / 2
        width: 1
        height: 40
        color: Theme.tone.border
    }

    Flow {
        id: options
        objectName: "home-inline-options-row"
        visible: root.auto
        readonly property bool flowing: root.model.mode !== "wide"
        x: root.largeText ? 0 : separator.x + 1 + 4
        y: root.largeText ? switchGroup.y + switchGroup.height + 12 : switchGroup.y
        width: root.width - x
        spacing: 6
        onWidthChanged: root.model.availableWidth = width
        Component.onCompleted: root.model.availableWidth = width

        InlineDropdown {
            objectName: "home-basic-media-control"
            width: root.model.widths["media"]
            choice: root.model.media
            tooltip: root.model.media["label"]
            textScale: root.textScale
            onChosen: value => root.model.chooseMedia(value)
        }
        InlineDropdown {
            objectName: "home-basic-format"
            width: root.model.widths["format"]
            choice: root.model.format
            tooltip: L10n.tr.text("home.preset.format")
            textScale: root.textScale
            onChosen: value => root.model.chooseFormat(value)
        }
        InlineDropdown {
            objectName: "home-basic-quality"
            width: root.model.widths["quality"]
            choice: root.model.quality
            tooltip: L10n.tr.text("home.preset.quality")
            textScale: root.textScale
            onChosen: value => root.model.chooseQuality(value)
        }
        Rectangle {
            id: location
            objectName: "home-basic-location"
            width: root.model.widths["location"]
            height: 40
            radius: Theme.radius.input
            activeFocusOnTab: true
            readonly property bool missing: root.model.locationMissing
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
                spacing: 4
                CommandBarIcon {
                    name: location.missing ? "warning" : "folder"
                    size: 16
                    color: location.missing ? Theme.tone.warning : Theme.roles.textSecondary
                }
                Text {
                    width: parent.width - 20 - (expandMark.visible ? expandMark.width + 4 : 0)
                    text: root.model.locationLabel
                    elide: Text.ElideRight
                    color: location.tone
                    font.family: Theme.fontFamily
                    font.pixelSize: 14 * root.textScale
                    font.weight: Font.DemiBold
                }
                CommandBarIcon {
                    id: expandMark
                    visible: root.model.libraryDestination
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
                name: "settings"
                size: 18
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
