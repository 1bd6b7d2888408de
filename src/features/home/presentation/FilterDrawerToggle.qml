import QtQuick
import Korvel.Home
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The toolbar's filter toggle: a labelled chip whose corner badge counts the
// active filters while the drawer is closed, or, in the brands that want it,
// an icon button without a count. Either one asks for the drawer to flip.
FocusScope {
    id: toggle
    objectName: "filter_toggle"
    required property HomeManagerModel manager
    property bool drawerOpen: false
    signal toggleRequested()

    readonly property bool iconOnly: manager.filterToggleIconOnly
    readonly property int activeCount: manager.activeFilterCount
    readonly property bool highlighted: activeCount > 0 || drawerOpen
    readonly property string iconName: drawerOpen ? "filter_list_off" : "filter_list"
    readonly property string tip: L10n.tr.text(drawerOpen ? "common.close" : "downloadFilter.title")

    // The badge reaches past the chip's top right corner, inside the toolbar's height.
    implicitWidth: iconOnly ? iconButton.implicitWidth : chip.implicitWidth + 8
    implicitHeight: iconOnly ? iconButton.implicitHeight : 40

    AppButton {
        id: chip
        objectName: "filter_toggle_chip"
        visible: !toggle.iconOnly
        focus: !toggle.iconOnly
        y: 2
        implicitHeight: 38
        implicitWidth: Math.max(78, implicitContentWidth + leftPadding + rightPadding)
        cornerRadius: 6
        // Highlighted as a selected chip is: its background and text, an accent border.
        variant: toggle.highlighted ? "filled" : "outlined"
        fillColor: Theme.roles.selectedBackground
        labelColor: Theme.roles.selectedForeground
        iconName: toggle.iconName
        iconSize: 17
        text: L10n.tr.text("downloadFilter.title")
        Accessible.checked: toggle.activeCount > 0
        AppToolTip {
            visible: chip.hovered
            text: toggle.tip
        }
        onClicked: toggle.toggleRequested()
        Rectangle {
            anchors.fill: parent
            visible: toggle.highlighted
            color: "transparent"
            radius: chip.cornerRadius
            border.width: 1
            border.color: Theme.roles.accent
        }
    }

    AppIconButton {
        id: iconButton
        objectName: "filter_toggle_icon"
        visible: toggle.iconOnly
        focus: toggle.iconOnly
        iconName: toggle.iconName
        iconSize: 18
        selected: toggle.highlighted
        text: L10n.tr.text("downloadFilter.title")
        Accessible.checked: toggle.activeCount > 0
        AppToolTip {
            visible: iconButton.hovered
            text: toggle.tip
        }
        onClicked: toggle.toggleRequested()
    }

    Rectangle {
        objectName: "filter_toggle_badge"
        visible: !toggle.iconOnly && toggle.activeCount > 0 && !toggle.drawerOpen
        x: chip.width + 8 - width
        y: 0
        width: Math.max(height, count.implicitWidth + 8)
        height: 18
        radius: height / 2
        color: Theme.roles.accent
        border.width: 1.5
        border.color: Theme.roles.background
        Text {
            id: count
            anchors.centerIn: parent
            text: String(toggle.activeCount)
            color: Theme.roles.onAccent
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.weight: Font.Bold
        }
    }
}
