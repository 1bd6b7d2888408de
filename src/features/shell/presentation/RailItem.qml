import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.Shell

// One item of the navigation rail: icon, and the label when expanded.
Item {
    id: item
    property string icon
    property string label
    property bool selected: false
    property bool expanded: true
    property string trailingIcon
    property string tooltipText
    property bool compact: false
    readonly property railMetrics metrics: ShellStyle.railMetrics(compact)
    readonly property navRailPalette railPalette: ShellStyle.railPalette(Theme.dark, Theme.highContrast)
    readonly property color foreground: selected ? railPalette.selectedForeground : railPalette.foreground
    signal tapped()

    implicitHeight: metrics.itemHeight + 2 * metrics.itemMarginV
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: item.tapped()
    Keys.onSpacePressed: item.tapped()
    Keys.onReturnPressed: item.tapped()

    KeyboardFocusRing {
        id: ring
        anchors.fill: box
        target: item
        borderRadius: item.metrics.itemRadius
        ringName: "rail_focus_ring"
    }

    Rectangle {
        id: box
        x: item.metrics.itemMarginH
        y: item.metrics.itemMarginV
        width: item.width - 2 * item.metrics.itemMarginH
        height: item.metrics.itemHeight
        radius: item.metrics.itemRadius
        color: item.selected ? item.railPalette.selectedFill : "transparent"

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: mouse.pressed ? item.railPalette.splashFill : item.railPalette.hoverFill
            opacity: mouse.pressed || mouse.containsMouse || item.activeFocus ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
        }

        Rectangle {
            objectName: "rail_selection_indicator"
            visible: item.selected && item.expanded
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 3
            height: item.metrics.indicatorHeight
            radius: 3
            color: item.railPalette.indicator
        }

        Row {
            visible: item.expanded
            anchors.left: parent.left
            anchors.leftMargin: item.metrics.contentInset
            anchors.right: parent.right
            anchors.rightMargin: item.metrics.contentInset
            anchors.verticalCenter: parent.verticalCenter
            spacing: item.metrics.iconLabelGap

            RailIcon {
                name: item.icon
                size: item.metrics.iconSize
                color: item.foreground
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: labelText
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - item.metrics.iconSize - item.metrics.iconLabelGap
                       - (item.trailingIcon.length > 0 ? 20 : 0)
                text: item.label
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: item.selected ? Font.DemiBold : Font.Medium
                color: item.foreground
                Accessible.ignored: true
            }
            RailIcon {
                visible: item.trailingIcon.length > 0
                name: item.trailingIcon
                size: 16
                color: Theme.withAlpha(item.foreground, 0.7)
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        RailIcon {
            visible: !item.expanded
            anchors.centerIn: parent
            name: item.icon
            size: item.metrics.iconSize
            color: item.foreground
        }

        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: item.tapped()
        }

        ToolTip.visible: (!item.expanded && mouse.containsMouse) || (item.expanded && labelText.truncated && mouse.containsMouse)
        ToolTip.delay: 500
        ToolTip.text: item.tooltipText.length > 0 ? item.tooltipText : item.label
    }
}
